// Odd data from outside in the whole frame: search results with members of the wrong kind, an
// answer nested too deep, and a stored list holding such entries. The window stays usable, the
// answers are shown as text, and nothing too deep is ever stored.
import { describe, expect, it } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import { HISTORY_KEY } from './conversations.js';
import { MAX_NESTING, TOO_DEEP_TEXT } from '../common/outside_data.js';
import { json } from '../test/backend_double.js';
import { deepJson, HOSTILE_DEPTH } from '../test/deep_values.js';
import { renderSignedInApp } from '../test/signed_in_app.jsx';
import { startEachTestSignedOut } from '../test/signed_out_start.js';

startEachTestSignedOut();

const text = (body) => new Response(body, { status: 200 });
const stored = () => JSON.parse(localStorage.getItem(HISTORY_KEY) ?? '[]');
const TOO_DEEP = `❌ 오류: 응답의 중첩이 너무 깊어 받을 수 없습니다 (최대 ${MAX_NESTING}단계).`;

// Selecting an entry puts its input into the box: a send types into an emptied box.
async function send(user, line) {
  await user.clear(screen.getByRole('textbox'));
  await user.type(screen.getByRole('textbox'), `${line}{Enter}`);
}

describe('search results', () => {
  it.each([
    ['title', { a: '제목' }, '{"a":"제목"}'],
    ['snippet', ['요약', 1], '["요약",1]'],
    ['source', { name: 'web' }, '{"name":"web"}'],
    ['date', { y: 2024 }, '{"y":2024}'],
  ])('a %s that is an object is shown as its text', async (member, value, shown) => {
    const result = {
      title: 'vitest guide',
      snippet: 'vitest guide snippet',
      url: 'https://vitest.dev',
      source: 'web',
      date: '2024-01-01',
      [member]: value,
    };
    const { user } = await renderSignedInApp({
      'POST /api/search/web': () => json(200, { results: [result] }),
      'POST /api/agent/vexil/query': () => json(200, { result: '검색 답변' }),
    });
    await send(user, 'vitest guide');
    expect(await screen.findByText('검색 답변')).toBeInTheDocument();
    const sources = screen.getByTestId('source-citations');
    // The relevance rule reads the snippet as text too: a title that is an object still matches.
    expect(within(sources).getByText(shown)).toBeInTheDocument();
    await waitFor(() => expect(stored()[0]?.response).toBe('검색 답변'));
  });
});

describe('answers', () => {
  it('an answer nested too deep is refused with a clear error, never stored; the next send works', async () => {
    let calls = 0;
    const { user } = await renderSignedInApp({
      'POST /api/search/web': () => json(200, { results: [] }),
      'POST /api/agent/vexil/query': () => {
        calls += 1;
        return calls === 1
          ? text(`{"result": {"content": ${deepJson(HOSTILE_DEPTH)}, "tokens": 3}}`)
          : json(200, { result: '정상 답변' });
      },
    });
    await send(user, '깊은 질문');
    expect(await screen.findByText(TOO_DEEP)).toBeInTheDocument();
    await waitFor(() =>
      expect(stored()[0]?.messages.map((m) => m.content)).toEqual(['깊은 질문', TOO_DEEP]),
    );

    await send(user, '다음 질문');
    expect(await screen.findByText('정상 답변')).toBeInTheDocument();
    await waitFor(() => expect(stored()[0].messages).toHaveLength(4));
    expect(screen.getByTestId('sidebar')).toBeInTheDocument();
  });
});

describe('a stored list with odd entries', () => {
  // Written as text: the list a hand edit or another program could have left behind.
  const history =
    '[' +
    `{"id": "1", "title": "깊은 항목", "date": "2024. 1. 6.", "input": "깊은 질문", ` +
    `"response": ${deepJson(HOSTILE_DEPTH)}, "messages": []},` +
    `{"id": "2", "title": "JSON 항목", "date": "2024. 1. 5.", "input": "q", "response": ` +
    `${JSON.stringify(`{"content": ${deepJson(HOSTILE_DEPTH)}, "tokens": 1}`)}, "messages": []},` +
    `{"id": 3, "title": {"t": "객체 제목"}, "date": "2024. 1. 4.", "input": "q", "response": "r"}` +
    ']';

  it('loads, shows every entry, and each can be selected; a send then stores the list', async () => {
    localStorage.setItem(HISTORY_KEY, history);
    const { user } = await renderSignedInApp({
      'POST /api/search/web': () => json(200, { results: [] }),
      'POST /api/agent/vexil/query': () => json(200, { result: '새 답변' }),
    });
    await user.click(await screen.findByTitle('깊은 항목'));
    expect(await screen.findByText(TOO_DEEP_TEXT)).toBeInTheDocument();
    // An answer kept as the JSON text of a too deep content is shown as it stands.
    await user.click(screen.getByTitle('JSON 항목'));
    expect(await screen.findByText(/^\{"content": \[\[\[/)).toBeInTheDocument();
    await user.click(screen.getByTitle('{"t":"객체 제목"}'));
    expect(
      await screen.findByText('r', { selector: '.answer-text, .answer-text *' }),
    ).toBeInTheDocument();

    await send(user, '후속 질문');
    expect(await screen.findByText('새 답변')).toBeInTheDocument();
    await waitFor(() => expect(stored().map((c) => c.id)).toEqual(['1', '2', '3']));
    const list = stored();
    expect(list[2].messages.map((m) => m.content)).toEqual(['후속 질문', '새 답변']);
  });
});
