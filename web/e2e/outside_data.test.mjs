// The page against odd data and a full storage, in Chromium with its real storage quota: a hostile
// stand-in backend (members of the wrong kind, an answer nested 100,000 deep), a stored list
// holding such entries, and a local storage filled by a long history.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { pageTestSession, submitSignIn } from './support.mjs';
import { fillHistoryNearQuota } from '../src/test/fill_storage.js';

const session = pageTestSession();
let page;

const KIM = { email: 'kim@example.com', username: 'kim', password: 'secret123' };
const DEPTH = 100_000;
const deepJson = (inner) => `${'['.repeat(DEPTH)}${inner}${']'.repeat(DEPTH)}`;
const TOO_DEEP = '❌ 오류: 응답의 중첩이 너무 깊어 받을 수 없습니다 (최대 127단계).';

const box = () => page.getByRole('textbox');
const storedText = () => page.evaluate(() => localStorage.getItem('ulvo_chat_history'));
const stored = async () => JSON.parse((await storedText()) ?? '[]');
const answer = (text) => page.locator('.answer-text').filter({ hasText: text });

// In web mode the login token lives in the page's memory: a reload signs in again.
async function reload() {
  await page.reload();
  await submitSignIn(page, KIM);
  await page.getByTestId('sidebar').waitFor();
}

async function send(text) {
  await box().fill(text);
  await box().press('Enter');
}

describe('a hostile backend', () => {
  beforeEach(async () => {
    page = await session.openSignedIn(KIM);
  });

  it('search results whose members are objects are listed as text', async () => {
    await session.backend.fail({
      path: '/api/search/web',
      status: 200,
      body: {
        results: [
          {
            title: { a: 'vitest' },
            snippet: 'vitest 사용법',
            url: 'https://docs.example.com/vitest',
            source: { name: 'web' },
            date: { y: 2024 },
          },
        ],
      },
    });
    await send('vitest 사용법 알려주세요');
    const sources = page.getByTestId('source-citations');
    await sources.waitFor();
    for (const text of ['{"a":"vitest"}', '{"name":"web"}', '{"y":2024}'])
      await sources.getByText(text, { exact: true }).waitFor();
    await answer('vitest 사용법 알려주세요').waitFor();
  });

  it('an answer nested 100,000 deep is refused and never stored; the next send works', async () => {
    await session.backend.fail({
      path: '/api/agent/vexil/query',
      status: 200,
      text: `{"result": {"content": ${deepJson('"x"')}, "tokens": 1}}`,
    });
    await send('깊은 답을 주세요');
    await answer(TOO_DEEP).waitFor();
    assert.equal((await stored())[0].response, TOO_DEEP);

    await send('다음 질문입니다');
    await answer('다음 질문입니다').waitFor();
    assert.equal((await stored())[0].messages.length, 4);
  });

  it('a stored list holding deep and odd entries loads, and every entry can be selected', async () => {
    await page.evaluate((deep) => {
      localStorage.setItem(
        'ulvo_chat_history',
        `[{"id": "1", "title": "깊은 항목", "date": "2024. 1. 6.", "input": "q", "response": ${deep}},` +
          `{"id": 2, "title": {"t": "객체 제목"}, "date": "2024. 1. 5.", "input": "q", "response": "r"}]`,
      );
    }, deepJson('1'));
    await reload();
    await page.getByTitle('깊은 항목').click();
    await answer('[표시할 수 없는 값: 중첩이 127단계를 넘습니다]').waitFor();
    await page.getByTitle('{"t":"객체 제목"}').click();
    await page.locator('.answer-text').getByText('r', { exact: true }).waitFor();
    await page.getByTestId('sidebar').waitFor();
  });
});

// Filled before the page starts, so that it loads the full list: from a picture of the page's
// origin, as the filling takes a busy machine longer than a page load may. `slack`: see
// fillHistoryNearQuota. Yields what it filled.
async function openOnFullStorage(slack) {
  let filled;
  page = await session.openSignedIn(KIM, {
    beforeStart: async (p) => {
      await p.goto(new URL('/logo.png', session.services.pageUrl).href);
      filled = await p.evaluate(`(${fillHistoryNearQuota})({ slack: ${slack} })`);
    },
  });
  return filled;
}

describe('a full storage', () => {
  it('the settings are saved with the storage full to the character', async () => {
    await openOnFullStorage(1);
    await page.getByTitle('오래된 대화 0', { exact: true }).waitFor();
    const refused = await page.evaluate(() => {
      try {
        localStorage.setItem('mm', '');
        return false;
      } catch (err) {
        return err.name;
      }
    });
    assert.equal(refused, 'QuotaExceededError');

    await page.locator('.profile').click();
    await page.getByTestId('settings-window').waitFor();
    await page.locator('.settings-row', { hasText: '프로필 정보' }).click();
    const name = page.getByLabel('사용자 이름');
    await name.fill('새이름');
    await page.getByRole('button', { name: '설정 저장' }).click();
    await page.getByText('✅ 설정이 저장되었습니다.').waitFor();
    assert.equal(await page.getByText(/^저장: /).count(), 0);
    await page.getByTestId('sidebar').getByText('새이름').waitFor();
  });

  it('three sends are answered and kept; deleting older conversations stores the list again', async () => {
    const filled = await openOnFullStorage(64);
    await page.getByTitle('오래된 대화 0', { exact: true }).waitFor();
    const before = await storedText();

    for (const n of [1, 2, 3]) {
      await send(`질문 ${n}번입니다`);
      await answer(`질문 ${n}번입니다`).waitFor();
    }
    const notice = page.getByTestId('storage-notice');
    assert.equal(await notice.count(), 1);
    assert.match(await notice.textContent(), /오래된 대화를 삭제하면 공간이/);
    assert.equal(await storedText(), before);
    assert.equal(await page.getByText('The quota has been exceeded').count(), 0);

    let deleted = 0;
    while ((await storedText()) === before) {
      assert.ok(deleted < 10, 'the list was not stored again');
      const entry = page.locator('.history-item', {
        has: page.getByTitle(`오래된 대화 ${deleted}`, { exact: true }),
      });
      await entry.hover();
      await entry.getByRole('button', { name: '삭제' }).click();
      deleted += 1;
    }
    await notice.waitFor({ state: 'detached' });
    const [latest] = await stored();
    assert.equal(latest.title, '질문 1번입니다');
    assert.equal(latest.messages.length, 6);
    assert.equal((await stored()).length, filled.count - deleted + 1);
  });
});
