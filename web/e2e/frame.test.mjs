// Page flows of the frame in web mode: the built page against the stand-in backend in Chromium.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { pageTestSession, submitSignIn } from './support.mjs';

const session = pageTestSession();
let page;

beforeEach(async () => {
  page = await session.open();
});

const gate = () => page.getByRole('heading', { name: '로그인' });
const sidebar = () => page.getByTestId('sidebar');

const logIn = (email, password) => submitSignIn(page, { email, password });

async function storageValues() {
  return page.evaluate(() =>
    Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])),
  );
}

const KIM = { email: 'kim@example.com', username: 'kim', password: 'secret123' };

describe('web mode', () => {
  it('renders the gate and warns that the shell is missing', async () => {
    await page.goto(session.services.pageUrl);
    await gate().waitFor();
    assert.equal(await page.title(), 'ULVO Control Center');
    const warnings = session.browser.consoleLines
      .filter((l) => l.type === 'warning')
      .map((l) => l.text);
    assert.ok(
      warnings.some((t) => t.includes('웹 모드')),
      `warnings: ${JSON.stringify(warnings)}`,
    );
    assert.equal(await page.evaluate(() => typeof window.__ULVO_SHELL__), 'undefined');
    assert.equal(await page.evaluate(() => typeof window.__ULVO_DEBUG__?.listVoices), 'function');
    // The pictures are served from the page's own files.
    const logo = await page.request.get(`${session.services.pageUrl}/app-logo.png`);
    assert.equal(logo.headers()['content-type'], 'image/png');
  });
});

describe('accounts', () => {
  it('signs up, keeps the user but never the token in local storage', async () => {
    await page.goto(session.services.pageUrl);
    await page.getByRole('button', { name: '회원가입' }).click();
    await page.getByLabel('사용자명').fill('새사용자');
    await page.getByLabel('이메일').fill('new@example.com');
    await page.getByLabel('비밀번호', { exact: true }).fill('abcdef');
    await page.getByLabel('비밀번호 확인').fill('abcdef');
    const answer = page.waitForResponse((r) => r.url().endsWith('/api/auth/signup'));
    await page.getByRole('button', { name: '회원가입', exact: true }).click();
    const { token } = await (await answer).json();

    await sidebar().waitFor();
    await page.getByRole('heading', { name: /새사용자님!$/ }).waitFor();
    const stored = await storageValues();
    assert.equal(JSON.parse(stored.auth_user).username, '새사용자');
    assert.ok(
      !Object.values(stored).some((v) => v.includes(token)),
      'the token is in local storage',
    );
    assert.ok(!('auth_token' in stored));
    const me = (await session.backend.requests()).find((r) => r.path === '/api/auth/me');
    assert.equal(me.authorization, 'bearer');
  });

  it('logs in and out; log-out reaches the backend with the token', async () => {
    await session.backend.signup(KIM);
    await session.backend.reset({ keepData: true });
    await page.goto(session.services.pageUrl);
    await logIn(KIM.email, KIM.password);
    await sidebar().waitFor();
    await page.getByText('kim@example.com').waitFor();

    await page.getByRole('button', { name: '로그아웃' }).click();
    await gate().waitFor();
    assert.equal((await storageValues()).auth_user, undefined);
    const paths = (await session.backend.requests()).map(
      (r) => `${r.method} ${r.path} ${r.authorization}`,
    );
    assert.deepEqual(paths, [
      'POST /api/auth/login none',
      'GET /api/auth/me bearer',
      'POST /api/auth/logout bearer',
    ]);
  });

  it('shows why a log-in failed', async () => {
    await session.backend.signup(KIM);
    await page.goto(session.services.pageUrl);
    const cases = [
      [null, 'wrong-password', '이메일 또는 비밀번호가 올바르지 않습니다'],
      [
        { path: '/api/auth/login', status: 500, text: '<html>down</html>' },
        KIM.password,
        'Internal Server Error',
      ],
      [
        { path: '/api/auth/login', status: 503, text: 'down', reason: '' },
        KIM.password,
        'Login failed',
      ],
      [
        {
          path: '/api/auth/login',
          status: 422,
          body: { detail: [{ msg: 'bad email' }, 'too short'] },
        },
        KIM.password,
        'bad email, too short',
      ],
    ];
    for (const [rule, password, text] of cases) {
      if (rule) await session.backend.fail(rule);
      await logIn(KIM.email, password);
      await page.getByRole('alert').filter({ hasText: text }).waitFor();
      assert.equal(await sidebar().count(), 0);
    }
  });
});

describe('conversation list', () => {
  const seeded = [
    {
      id: '1',
      title: '오래된 대화',
      date: '2024. 1. 2.',
      input: 'q1',
      response: 'a1',
      messages: [],
    },
    { id: '2', title: '최신 대화', date: '2024. 6. 1.', input: 'q2', response: 'a2', messages: [] },
    { id: '3', title: '중간 대화', date: '2024. 3. 3.', input: 'q3', response: 'a3', messages: [] },
  ];
  const titles = () => page.locator('.history-item .history-title').allTextContents();

  it('survives reloads: deletions stay deleted, clearing removes the key', async () => {
    await session.backend.signup(KIM);
    await page.goto(session.services.pageUrl);
    await page.evaluate(
      (list) => localStorage.setItem('ulvo_chat_history', JSON.stringify(list)),
      seeded,
    );

    // In web mode the login lives only as long as the page, so each reload signs in again.
    const reloadAndLogIn = async () => {
      await page.reload();
      await logIn(KIM.email, KIM.password);
      await sidebar().waitFor();
    };

    await reloadAndLogIn();
    await page.locator('.history-item').first().waitFor();
    assert.deepEqual(await titles(), ['최신 대화', '중간 대화', '오래된 대화']);

    const middle = page.locator('.history-item', { hasText: '중간 대화' });
    await middle.getByRole('button', { name: '중간 대화' }).click();
    await page.getByText('a3', { exact: true }).waitFor();
    await middle.hover();
    await middle.getByRole('button', { name: '삭제' }).click();
    await page.getByRole('heading', { name: /kim님!$/ }).waitFor();

    await reloadAndLogIn();
    await page.locator('.history-item').first().waitFor();
    assert.deepEqual(await titles(), ['최신 대화', '오래된 대화']);

    await page.getByTitle('대화 기록 삭제').click();
    await page.getByTestId('confirm-box').getByRole('button', { name: 'OK' }).click();
    await page.locator('.history-item').first().waitFor({ state: 'detached' });
    assert.equal((await storageValues()).ulvo_chat_history, undefined);

    await reloadAndLogIn();
    assert.deepEqual(await titles(), []);
  });
});
