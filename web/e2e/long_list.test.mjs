// A long conversation list in the built page: only a window of rows is in the document, yet every
// entry is reached by scrolling, by the keyboard and by screen readers (each row tells its place),
// and the profile and log-out below the list stay in reach.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { pageTestSession, submitSignIn } from './support.mjs';

const session = pageTestSession();
let page;

const KIM = { email: 'kim@example.com', username: 'kim', password: 'secret123' };
const COUNT = 3000;

// Newest first as stored: entry n is "대화 n", answered "답 n".
const history = Array.from({ length: COUNT }, (_, n) => ({
  id: String(1_700_000_000_000 + COUNT - n),
  title: `대화 ${n}`,
  date: '2024. 5. 5.',
  input: `질문 ${n}`,
  response: `답 ${n}`,
  messages: [],
}));

beforeEach(async () => {
  page = await session.open();
  await session.backend.signup(KIM);
  await page.goto(session.services.pageUrl);
  await page.evaluate(
    (list) => localStorage.setItem('ulvo_chat_history', JSON.stringify(list)),
    history,
  );
  await page.reload();
  await submitSignIn(page, KIM);
  await page.getByTestId('sidebar').waitFor();
  await page.locator('.history-item').first().waitFor();
});

const rowCount = () => page.locator('.history-item').count();
const place = (locator) => locator.evaluate((e) => e.closest('.history-item').ariaPosInSet);

describe('a long conversation list', () => {
  it('holds a window of rows that tell their place in all', async () => {
    const count = await rowCount();
    assert.ok(count > 5 && count < 100, `${count} rows in the document`);
    const first = page.locator('.history-item').first();
    assert.equal(await first.getAttribute('aria-setsize'), String(COUNT));
    assert.equal(await first.getAttribute('aria-posinset'), '1');
  });

  it('scrolls to its last entry, which opens like any other', async () => {
    await page.getByRole('button', { name: '대화 0', exact: true }).hover();
    const last = page.getByRole('button', { name: `대화 ${COUNT - 1}`, exact: true });
    for (let i = 0; i < 400 && (await last.count()) === 0; i += 1) await page.mouse.wheel(0, 4000);
    await last.click();
    await page.getByText(`답 ${COUNT - 1}`, { exact: true }).waitFor();
    assert.ok((await rowCount()) < 100);
  });

  it('the Tab key walks on past the rows first drawn', async () => {
    await page.getByRole('button', { name: '대화 0', exact: true }).click();
    // Away from the list: a row under the pointer shows its delete button, which Tab visits too.
    await page.mouse.move(700, 300);
    const steps = 80;
    for (let i = 0; i < steps; i += 1) await page.keyboard.press('Tab');
    const focused = page.locator(':focus');
    assert.equal(await focused.getAttribute('title'), `대화 ${steps}`);
    assert.equal(await place(focused), String(steps + 1));
  });

  it('the focused entry stays in the document while the list scrolls away', async () => {
    await page.getByRole('button', { name: '대화 2', exact: true }).click();
    for (let i = 0; i < 20; i += 1) await page.mouse.wheel(0, 4000);
    await page.mouse.move(700, 300);
    await page
      .getByRole('button', { name: '대화 300', exact: true })
      .waitFor({ state: 'detached' });
    assert.equal(await page.locator(':focus').getAttribute('title'), '대화 2');
    await page.keyboard.press('Tab');
    assert.equal(await page.locator(':focus').getAttribute('title'), '대화 3');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.locator(':focus').getAttribute('title'), '대화 1');
  });

  it('leaves the profile and log-out in reach', async () => {
    await page.getByRole('button', { name: '로그아웃' }).click();
    await page.getByRole('heading', { name: '로그인' }).waitFor();
  });
});
