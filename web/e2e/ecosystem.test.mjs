// The ecosystem view in web mode: the built page in Chromium against the stand-in backend. Native
// changes fail with the shell's text in an alert; the backend generators work.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { pageTestSession, submitSignIn } from './support.mjs';

const session = pageTestSession();
let page;

beforeEach(async () => {
  page = await session.open();
});

// Answers every alert and records its text.
function recordDialogs() {
  const texts = [];
  page.on('dialog', async (dialog) => {
    texts.push(dialog.message());
    await dialog.accept();
  });
  return texts;
}

async function openEcosystem() {
  await session.backend.signup({
    email: 'eco@example.com',
    username: 'eco',
    password: 'secret123',
  });
  await page.goto(session.services.pageUrl);
  await submitSignIn(page, { email: 'eco@example.com', password: 'secret123' });
  await page.getByTestId('sidebar').getByRole('button', { name: '에코시스템' }).click();
  await page.getByTestId('ecosystem-view').waitFor();
}

// Waits until `count` dialogs have been answered, with a deadline.
async function waitForTexts(texts, count) {
  const deadline = Date.now() + 30_000;
  while (texts.length < count && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  assert.equal(texts.length, count, `dialogs: ${JSON.stringify(texts)}`);
}

describe('ecosystem view in web mode', () => {
  it('a native change alerts the shell failure; the code generator works against the backend', async () => {
    const dialogs = recordDialogs();
    await openEcosystem();
    await page.getByText('새 프로젝트 추가').click();
    await waitForTexts(dialogs, 1);
    assert.match(dialogs[0], /^프로젝트 추가 실패: ULVO 데스크톱 셸을 사용할 수 없습니다/);

    await page.getByRole('tab', { name: '생산성 도구' }).click();
    await page.getByRole('tab', { name: '코드' }).click();
    await page.getByPlaceholder('예: 사용자 인증 함수 작성').fill('add two numbers');
    await page.getByRole('button', { name: '생성', exact: true }).click();
    await waitForTexts(dialogs, 2);
    assert.equal(dialogs[1], '✅ 코드 생성 완료!\n언어: python');
    await page.getByText('생성 이력 (1)').waitFor();
    const sent = (await session.backend.requests()).filter((r) => r.path === '/api/code/generate');
    assert.deepEqual(
      sent.map((r) => r.body),
      [{ task: 'add two numbers', language: 'python' }],
    );
  });

  it('provider tiles follow the backend detection and the view fits a small window', async () => {
    recordDialogs();
    await page.setViewportSize({ width: 800, height: 600 });
    await openEcosystem();
    await page.getByRole('tab', { name: '확장' }).click();
    await page.getByRole('button', { name: '에이전트 추가' }).click();
    await page.locator('[data-provider="openai"]:not([disabled])').waitFor();
    const view = await page
      .getByTestId('ecosystem-view')
      .evaluate((v) => [v.scrollWidth, v.clientWidth]);
    assert.ok(view[0] <= view[1], `the view is wider than the window: ${view}`);
  });
});
