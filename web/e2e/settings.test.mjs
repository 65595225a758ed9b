// The settings window in web mode: the built page against the stand-in backend in Chromium.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { pageTestSession } from './support.mjs';

const session = pageTestSession();
let page;

const LEE = { email: 'lee@example.com', username: 'lee', password: 'secret123' };

beforeEach(async () => {
  page = await session.openSignedIn(LEE);
  await page.locator('.profile').click();
  await page.getByTestId('settings-window').waitFor();
});

const row = (label) =>
  page.locator('.settings-row', { has: page.locator('.settings-row-label', { hasText: label }) });

describe('settings window', () => {
  it('shows the account from the backend and changes the password', async () => {
    await row('프로필 정보').locator('.settings-row-value', { hasText: 'lee' }).waitFor();
    await row('프로필 정보').click();
    assert.equal(await page.locator('input[name="userEmail"]').inputValue(), LEE.email);
    await row('비밀번호 변경').click();
    await page.getByLabel('현재 비밀번호').fill(LEE.password);
    await page.getByLabel('새 비밀번호', { exact: true }).fill('another456');
    await page.getByLabel('새 비밀번호 확인').fill('another456');
    await page.getByRole('button', { name: '비밀번호 변경' }).click();
    await page.locator('.settings-success', { hasText: '비밀번호가 변경되었습니다' }).waitFor();
    const login = await fetch(`${session.services.backendUrl}/api/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: LEE.email, password: 'another456' }),
    });
    assert.equal(login.status, 200);
  });

  it('detects agents with the settings request and keeps the map', async () => {
    const alerts = [];
    page.on('dialog', (dialog) => {
      alerts.push(dialog.message());
      dialog.accept();
    });
    await row('에이전트 (Agents)').click();
    await page.getByRole('button', { name: '🔍 에이전트 감지' }).click();
    await page.locator('.agent-card').nth(4).waitFor();
    assert.deepEqual(alerts, ['✅ 에이전트 감지 완료!']);
    const detect = (await session.backend.requests()).find((r) => r.path === '/api/agent/detect');
    assert.equal(detect.content_type, 'application/json');
    const stored = JSON.parse(await page.evaluate(() => localStorage.getItem('detectedAgents')));
    assert.deepEqual(Object.keys(stored).sort(), [
      'Claude-3',
      'GPT-4',
      'Gemini',
      'Kimi',
      'ULVO-Brenvik',
    ]);
  });

  it('reports a failed detection by its status', async () => {
    await session.backend.fail({ path: '/api/agent/detect', status: 503 });
    const alerts = [];
    page.on('dialog', (dialog) => {
      alerts.push(dialog.message());
      dialog.accept();
    });
    await row('에이전트 (Agents)').click();
    await page.getByRole('button', { name: '🔍 에이전트 감지' }).click();
    await page.waitForFunction(
      () => document.querySelector('.settings-box .button-primary')?.disabled === false,
    );
    assert.deepEqual(alerts, ['❌ 에이전트 감지 실패 (상태: 503)']);
  });

  it('opens every page of the main page at its top after the main page was scrolled', async () => {
    // Short enough that the main page overflows its box with any fonts.
    await page.setViewportSize({ width: 800, height: 420 });
    const box = page.locator('.settings-content');
    const labels = await page.locator('.settings-main .settings-row-label').allTextContents();
    assert.equal(labels.length, 9);
    for (const label of labels) {
      await box.hover();
      await page.mouse.wheel(0, 2000);
      await page.waitForFunction(() => {
        const b = document.querySelector('.settings-content');
        return b.scrollTop > 0 && b.scrollTop + b.clientHeight >= b.scrollHeight - 1;
      });
      await row(label).click();
      const back = page.locator('.settings-back');
      await back.waitFor();
      const where = await page.evaluate(() => {
        const b = document.querySelector('.settings-content');
        const area = b.getBoundingClientRect();
        const line = document.querySelector('.settings-page-header').getBoundingClientRect();
        return {
          scrolled: b.scrollTop,
          inside: line.top >= area.top && line.bottom <= area.bottom,
        };
      });
      assert.deepEqual(where, { scrolled: 0, inside: true }, label);
      await back.click();
      await page.locator('.settings-main').waitFor();
    }
  });

  it("statistics show the user's own queries after a chat", async () => {
    const userId = await page.evaluate(() => localStorage.getItem('vexil_user_id'));
    for (const query of ['first question', 'second question']) {
      await fetch(`${session.services.backendUrl}/api/agent/vexil/query`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ query, user_id: userId, model: 'ulvo-brenvik', use_cache: true }),
      });
    }
    await row('Vexil 3계층 통계').click();
    const personal = page.getByTestId('user-stats');
    await personal.waitFor();
    assert.match(await personal.textContent(), /총 쿼리 수:2개/);
    assert.match(await page.getByTestId('system-stats').textContent(), /총 쿼리2/);
    await page.locator('.metric-card').first().waitFor();
    assert.match(await page.getByTestId('performance-monitor').textContent(), /캐시 TTL: 5분/);
  });
});
