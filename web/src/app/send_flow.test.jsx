// The send from the chat view to the stored list, in web mode against a fetch double: the chat
// path and its fallbacks, the save step by conversation id, sources per conversation, the
// presentation path, voice output.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import App from './App.jsx';
import { HISTORY_KEY } from './conversations.js';
import { storeToken } from '../backend/token_store.js';
import { LOCAL_FALLBACK_FAILED, NO_ANSWER } from '../backend/client.js';
import { json, stubBackend } from '../test/backend_double.js';
import { startEachTestSignedOut } from '../test/signed_out_start.js';

const voice = vi.hoisted(() => ({ speak: vi.fn(async () => {}) }));
vi.mock('../voice/voice_input.js', () => ({
  startVoiceInput: vi.fn(() => true),
  stopVoiceInput: vi.fn(),
  speak: voice.speak,
}));

const KIM = { username: 'kim', email: 'kim@example.com' };
const RESULTS = [
  {
    title: 'Vitest guide',
    snippet: 'testing with vitest',
    url: 'https://vitest.dev/guide',
    source: 'web',
    date: '2024-01-01',
  },
  { title: 'Unrelated', snippet: 'nothing', url: 'https://example.com', source: 'web' },
  { title: 'vitest 검색 결과', snippet: 'vitest', url: 'https://search.example', source: 'web' },
  { title: 'Bad link vitest', snippet: 'x', url: 'javascript:alert(1)', source: 'web' },
];

function deferred() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}

startEachTestSignedOut();
beforeEach(() => voice.speak.mockClear());

async function renderSignedIn({ routes = {}, history } = {}) {
  if (history) localStorage.setItem(HISTORY_KEY, JSON.stringify(history));
  await storeToken('tok');
  localStorage.setItem('auth_user', JSON.stringify(KIM));
  // A route given as null is not served (the request fails as with no backend).
  const merged = {
    'POST /api/search/web': () => json(200, { results: RESULTS }),
    'POST /api/agent/vexil/query': (r) =>
      json(200, {
        result: `답: ${JSON.parse(r.body).query.length}`,
        query_id: 'q1',
        execution_time: 1.234,
        cached: false,
      }),
    ...routes,
  };
  const requests = stubBackend(
    Object.fromEntries(Object.entries(merged).filter(([, route]) => route !== null)),
  );
  const user = userEvent.setup();
  render(<App />);
  await screen.findByTestId('sidebar');
  return { requests, user };
}

const stored = () => JSON.parse(localStorage.getItem(HISTORY_KEY) ?? '[]');
const box = () => screen.getByRole('textbox');
const sendButton = () => screen.getByRole('button', { name: '전송' });

describe('chat path', () => {
  it('searches, sends the prompt with the persona engine, stores and shows the answer with its sources', async () => {
    const { requests, user } = await renderSignedIn();
    await user.type(box(), '  vitest guide  {Enter}');
    await screen.findByText(/^답: \d+$/);

    const search = requests.find((r) => r.pathname === '/api/search/web');
    expect(search.url).toBe('http://localhost:8000/api/search/web?query=vitest%20guide&limit=5');
    expect(JSON.parse(search.body)).toEqual({ query: 'vitest guide', limit: 5 });
    const query = JSON.parse(requests.find((r) => r.pathname === '/api/agent/vexil/query').body);
    expect(Object.keys(query)).toEqual(['query', 'user_id', 'model', 'use_cache']);
    expect(query).toMatchObject({
      user_id: localStorage.getItem('vexil_user_id'),
      model: 'ulvo-brenvik',
      use_cache: true,
    });
    expect(query.query).toContain('[웹 검색 결과]\n1. Vitest guide\n   testing with vitest');
    expect(query.query).toContain('[사용자 질문]\n"vitest guide"');

    await waitFor(() => expect(stored()).toHaveLength(1));
    const [entry] = stored();
    expect(entry).toMatchObject({
      title: 'vitest guide',
      input: 'vitest guide',
      response: entry.messages[1].content,
    });
    expect(box()).toHaveValue('');
    expect(sendButton()).not.toBeDisabled();

    const sources = screen.getByTestId('source-citations');
    expect(within(sources).getByText('정보 출처')).toBeInTheDocument();
    // The search-page entry is not listed; the relevant link is a link, the unsafe one plain text.
    expect(within(sources).queryByText('vitest 검색 결과')).toBeNull();
    expect(within(sources).getByRole('link', { name: 'https://vitest.dev/guide' })).toHaveAttribute(
      'rel',
      'noopener noreferrer',
    );
    expect(within(sources).getByText('javascript:alert(1)').tagName).not.toBe('A');
    expect(within(sources).getByText('2024-01-01')).toBeInTheDocument();
  });

  // Each row ends with the number of requests to the local agent, the fallback of a failed answer.
  it.each([
    [
      'vexil fails, the local agent answers',
      {
        'POST /api/agent/vexil/query': () => json(500, { detail: 'down' }),
        'POST /api/agent/query': () => json(200, { response: '로컬 답' }),
      },
      '로컬 답',
      1,
    ],
    [
      'the local agent answers nothing',
      {
        'POST /api/agent/vexil/query': () => json(500, {}),
        'POST /api/agent/query': () => json(200, {}),
      },
      NO_ANSWER,
      1,
    ],
    [
      'both fail',
      {
        'POST /api/agent/vexil/query': () => json(500, {}),
        'POST /api/agent/query': () => json(503, {}),
      },
      LOCAL_FALLBACK_FAILED,
      1,
    ],
    [
      'no backend at all',
      { 'POST /api/search/web': null, 'POST /api/agent/vexil/query': null },
      '❌ 오류: Failed to fetch',
      0,
    ],
  ])('%s', async (_name, routes, answer, fallbackCount) => {
    const { requests, user } = await renderSignedIn({ routes });
    await user.type(box(), 'hello there{Enter}');
    await waitFor(() => expect(stored()[0]?.response).toBe(answer));
    const fallbacks = requests.filter((r) => r.pathname === '/api/agent/query');
    expect(fallbacks.map((r) => Object.keys(JSON.parse(r.body)))).toEqual(
      Array(fallbackCount).fill(['agent_type', 'model', 'query']),
    );
  });

  it('a blank text without attachments sends nothing', async () => {
    const { requests, user } = await renderSignedIn();
    await user.type(box(), '   {Enter}');
    expect(requests).toEqual([]);
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
  });

  it('the chosen persona is sent as its engine id and kept for the next send', async () => {
    const { requests, user } = await renderSignedIn();
    await user.click(screen.getByRole('button', { name: /ULVO-Brenvik/ }));
    await user.click(screen.getByRole('tab', { name: '확장 모델' }));
    await user.click(screen.getByRole('option', { name: /Halvetra/ }));
    expect(document.querySelector('.persona-badge')).toHaveTextContent('Halvetra|Logic & Analysis');
    expect(screen.queryByRole('listbox')).toBeNull();
    await user.type(box(), 'question{Enter}');
    await waitFor(() => expect(stored()).toHaveLength(1));
    expect(
      JSON.parse(requests.find((r) => r.pathname === '/api/agent/vexil/query').body).model,
    ).toBe('ulvo-vemmel');
  });
});

describe('save step', () => {
  const history = [
    {
      id: '100',
      title: 'first',
      date: '2024. 1. 2.',
      input: 'first',
      response: 'one',
      messages: [
        { role: 'user', content: 'first' },
        { role: 'assistant', content: 'one' },
      ],
    },
    {
      id: '200',
      title: 'second',
      date: '2024. 1. 1.',
      input: 'second',
      response: 'two',
      messages: [],
    },
  ];

  it('a follow-up extends the selected conversation; its first input stays in the bubble', async () => {
    const { user } = await renderSignedIn({ history });
    await user.click(await screen.findByRole('button', { name: 'first' }));
    await user.clear(box());
    await user.type(box(), 'follow vitest{Enter}');
    await waitFor(() => expect(stored()[0].messages).toHaveLength(4));
    expect(stored().map((c) => c.id)).toEqual(['100', '200']);
    expect(document.querySelector('.user-bubble')).toHaveTextContent(/^first$/);
    expect(document.querySelector('.answer-text').textContent).toBe(stored()[0].response);
  });

  it('an answer arriving after the selection changed goes to the conversation of its send', async () => {
    const answer = deferred();
    const { user } = await renderSignedIn({
      history,
      routes: { 'POST /api/agent/vexil/query': () => answer.promise },
    });
    await user.click(await screen.findByRole('button', { name: 'first' }));
    await user.clear(box());
    await user.type(box(), 'slow question{Enter}');
    await waitFor(() => expect(sendButton()).toBeDisabled());
    // Meanwhile the user looks at another conversation and starts typing there.
    await user.click(screen.getByRole('button', { name: 'second' }));
    await user.clear(box());
    await user.type(box(), 'draft');
    await act(async () => answer.resolve(json(200, { result: 'late answer' })));
    await waitFor(() => expect(stored()[0].messages).toHaveLength(4));

    const [first, second] = stored();
    expect(first.id).toBe('100');
    expect(first.messages.slice(2)).toEqual([
      { role: 'user', content: 'slow question' },
      { role: 'assistant', content: 'late answer' },
    ]);
    expect(second).toEqual(history[1]);
    // The view stays where the user went, with the draft kept, and the answer is not shown there.
    expect(document.querySelector('.history-item.selected')).toHaveTextContent('second');
    expect(document.querySelector('.answer-text')).toHaveTextContent('two');
    expect(screen.queryByText('late answer')).toBeNull();
    expect(box()).toHaveValue('draft');
    await user.click(screen.getByRole('button', { name: 'first' }));
    expect(document.querySelector('.answer-text')).toHaveTextContent('late answer');
    expect(screen.queryByTestId('working-text')).toBeNull();
  });

  it('a new conversation answered after another was chosen is filed first but not selected', async () => {
    const answer = deferred();
    const { user } = await renderSignedIn({
      history,
      routes: { 'POST /api/agent/vexil/query': () => answer.promise },
    });
    await screen.findByRole('button', { name: 'first' });
    await user.type(box(), 'brand new{Enter}');
    await user.click(screen.getByRole('button', { name: 'second' }));
    await act(async () => answer.resolve(json(200, { result: 'new answer' })));
    await waitFor(() => expect(stored()).toHaveLength(3));
    expect(stored()[0]).toMatchObject({ input: 'brand new', response: 'new answer' });
    expect(document.querySelector('.history-item.selected')).toHaveTextContent('second');
    expect(screen.queryByText('new answer')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'brand new' }));
    expect(document.querySelector('.answer-text')).toHaveTextContent('new answer');
    expect(screen.queryByTestId('working-text')).toBeNull();
  });

  it('the working text of a send in the new-conversation view stays there', async () => {
    const answer = deferred();
    const { user } = await renderSignedIn({
      history,
      routes: { 'POST /api/presentation/generate': () => answer.promise },
    });
    await user.type(box(), '슬라이드 만들어줘{Enter}');
    expect(await screen.findByTestId('working-text')).toHaveTextContent('프레젠테이션 생성 중');
    await user.click(screen.getByRole('button', { name: 'second' }));
    expect(screen.queryByTestId('working-text')).toBeNull();
    await act(async () => answer.resolve(json(200, { success: false })));
    expect(screen.queryByTestId('working-text')).toBeNull();
    expect(screen.queryByText('❌ 프레젠테이션 생성 실패')).toBeNull();
  });

  it('sources belong to their conversation', async () => {
    const { user } = await renderSignedIn({ history });
    await user.click(await screen.findByRole('button', { name: 'first' }));
    await user.clear(box());
    await user.type(box(), 'vitest guide{Enter}');
    await screen.findByTestId('source-citations');
    await user.click(screen.getByRole('button', { name: 'second' }));
    expect(screen.queryByTestId('source-citations')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'first' }));
    expect(screen.getByTestId('source-citations')).toBeInTheDocument();
  });

  it('a conversation deleted while its answer was on its way is not brought back', async () => {
    const answer = deferred();
    const { user } = await renderSignedIn({
      history,
      routes: { 'POST /api/agent/vexil/query': () => answer.promise },
    });
    await user.click(await screen.findByRole('button', { name: 'first' }));
    await user.type(box(), ' more{Enter}');
    const item = screen.getByRole('button', { name: 'first' }).closest('li');
    await user.click(within(item).getByRole('button', { name: '삭제' }));
    await act(async () => answer.resolve(json(200, { result: 'orphan' })));
    await waitFor(() => expect(sendButton()).not.toBeDisabled());
    await waitFor(() => expect(stored().map((c) => c.id)).toEqual(['200']));
  });

  it('the text being typed survives switching views', async () => {
    const { user } = await renderSignedIn();
    await user.type(box(), '작성 중인 질문');
    await user.click(screen.getByRole('button', { name: 'Workspace' }));
    await user.click(screen.getByRole('button', { name: '에코시스템' }));
    await user.click(screen.getByTitle('kim'));
    await user.click(screen.getByRole('button', { name: '닫기' }));
    expect(box()).toHaveValue('작성 중인 질문');
  });
});

describe('voice output', () => {
  it.each([
    ['output', true],
    ['input', false],
    ['off', false],
  ])('mode %s when the answer arrives: spoken %s', async (mode, spoken) => {
    const answer = deferred();
    const { user } = await renderSignedIn({
      routes: { 'POST /api/agent/vexil/query': () => answer.promise },
    });
    await user.type(box(), 'speak this{Enter}');
    // The mode is chosen after the send started: it is read when the answer arrives.
    const presses = { off: 0, input: 1, output: 2 }[mode];
    for (let i = 0; i < presses; i += 1) await user.click(document.querySelector('.voice-button'));
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      await act(async () => answer.resolve(json(200, { result: '읽을 답' })));
      await waitFor(() => expect(stored()).toHaveLength(1));
      expect(voice.speak).not.toHaveBeenCalled();
      await act(async () => vi.advanceTimersByTime(500));
      expect(voice.speak.mock.calls).toEqual(spoken ? [['읽을 답']] : []);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('presentation path', () => {
  const PPTX = {
    success: true,
    slides_count: 3,
    filename: 'deck.pptx',
    file_size_kb: 1,
    pptx_base64: 'UEsDBA==',
  };

  function captureDownloads() {
    const clicks = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:deck');
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function () {
      clicks.push(this.download);
    });
    return clicks;
  }

  it.each([
    [
      'success',
      () => json(200, PPTX),
      '✅ 완료!\n\n📊 3개 슬라이드\n📁 파일이 다운로드되었습니다\n\n회의/미팅에서 바로 사용할 수 있습니다!',
      ['deck.pptx'],
      '',
    ],
    [
      'refused',
      () => json(200, { success: false, message: 'no' }),
      '❌ 프레젠테이션 생성 실패',
      [],
      '슬라이드 만들어줘',
    ],
    [
      'no file',
      () => json(200, { ...PPTX, pptx_base64: '' }),
      '❌ 프레젠테이션 생성 실패',
      [],
      '슬라이드 만들어줘',
    ],
    [
      'bad file',
      () => json(200, { ...PPTX, pptx_base64: '***' }),
      /^❌ 다운로드 실패: /,
      [],
      '슬라이드 만들어줘',
    ],
    [
      'server error',
      () => json(500, { detail: 'x' }),
      '❌ 프레젠테이션 생성 실패',
      [],
      '슬라이드 만들어줘',
    ],
    ['unreachable', null, '❌ 프레젠테이션 생성 실패: Failed to fetch', [], '슬라이드 만들어줘'],
  ])('%s', async (_name, route, text, downloads, left) => {
    const clicks = captureDownloads();
    const routes = route ? { 'POST /api/presentation/generate': route } : {};
    const { requests, user } = await renderSignedIn({ routes });
    await user.type(box(), '슬라이드 만들어줘{Enter}');
    const working = await screen.findByTestId('working-text');
    await waitFor(() =>
      expect(working.textContent).toMatch(
        typeof text === 'string'
          ? new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`)
          : text,
      ),
    );
    expect(clicks).toEqual(downloads);
    expect(sendButton()).not.toBeDisabled();
    expect(box()).toHaveValue(left);
    // Nothing is added to the list, and no search or query ran.
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
    expect(
      requests.map((r) => r.pathname).filter((p) => p !== '/api/presentation/generate'),
    ).toEqual([]);
    // Asked the same way whatever the service answers, unreachable included.
    const request = requests.find((r) => r.pathname === '/api/presentation/generate');
    expect(request.url).toBe('http://127.0.0.1:8000/api/presentation/generate');
    expect(JSON.parse(request.body)).toEqual({
      topic: '슬라이드 만들어줘',
      audience: 'investor',
      num_slides: 10,
      file_content: '',
      use_file_context: false,
    });
  });
});
