import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import App from './App.jsx';
import { HISTORY_KEY } from './conversations.js';
import { deleteToken, readToken, storeToken } from '../backend/token_store.js';
import { json, stubBackend } from '../test/backend_double.js';
import {
  FakeRecognition,
  installFakeRecognition,
  removeFakeRecognition,
} from '../test/fake_recognition.js';

// The send answers at once through the frame's save step, without a backend.
vi.mock('../chat/handle_command.js', () => ({
  handleCommand: async (ctx) => {
    const text = ctx.inputText.trim();
    if (!text) return;
    ctx.fileExchange(ctx.conversationId, text, `answer to ${text}`);
    ctx.clearSent(text);
  },
}));

// The file picker is a hand-over point too: a button stands in for the native dialog.
vi.mock('../tools/FilePickerView.jsx', () => ({
  default: ({ onSelectFile }) => (
    <button type="button" onClick={() => onSelectFile('report.pdf', '/home/u/report.pdf')}>
      pick report
    </button>
  ),
}));

const KIM = { username: 'kim', email: 'kim@example.com' };

beforeEach(async () => {
  // jsdom says en-US; the product is Korean first.
  vi.spyOn(navigator, 'language', 'get').mockReturnValue('ko-KR');
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  await deleteToken();
});

afterEach(async () => {
  await deleteToken();
});

async function renderSignedIn({ history } = {}) {
  if (history) localStorage.setItem(HISTORY_KEY, JSON.stringify(history));
  await storeToken('tok');
  localStorage.setItem('auth_user', JSON.stringify(KIM));
  const requests = stubBackend({ 'POST /api/auth/logout': () => json(200, {}) });
  const user = userEvent.setup();
  render(<App />);
  await screen.findByTestId('sidebar');
  return { requests, user };
}

const historyTitles = () =>
  [...document.querySelectorAll('.history-item .history-title')].map((el) => el.textContent);

describe('start', () => {
  it('stored token and cached user: the application at once, no request', async () => {
    const { requests } = await renderSignedIn();
    expect(screen.getByText('kim')).toBeInTheDocument();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent(/kim님!$/);
    expect(requests).toEqual([]);
  });

  it('token only: asks for the current user, caches it and signs in', async () => {
    await storeToken('tok');
    const requests = stubBackend({ 'GET /api/auth/me': () => json(200, { user: KIM }) });
    render(<App />);
    await screen.findByTestId('sidebar');
    expect(requests).toEqual([
      expect.objectContaining({
        url: 'http://localhost:8000/api/auth/me',
        headers: { Authorization: 'Bearer tok' },
      }),
    ]);
    expect(JSON.parse(localStorage.getItem('auth_user'))).toEqual(KIM);
  });

  it('token only, refused: the gate, token and cached user gone', async () => {
    await storeToken('tok');
    localStorage.setItem('auth_user', '{broken');
    stubBackend({ 'GET /api/auth/me': () => json(401, { detail: 'expired' }) });
    render(<App />);
    await waitFor(async () => expect(await readToken()).toBeNull());
    expect(screen.getByRole('heading', { name: '로그인' })).toBeInTheDocument();
    expect(localStorage.getItem('auth_user')).toBeNull();
  });

  it('neither: the gate, no request; the anonymous id is made', async () => {
    const requests = stubBackend();
    render(<App />);
    expect(await screen.findByRole('heading', { name: '로그인' })).toBeInTheDocument();
    expect(requests).toEqual([]);
    expect(localStorage.getItem('vexil_user_id')).toMatch(/^user_\d+_[0-9a-z]{0,9}$/);
  });

  it('installs the debug global', async () => {
    stubBackend();
    render(<App />);
    await screen.findByRole('heading', { name: '로그인' });
    expect(typeof window.__ULVO_DEBUG__.testElevenLabs).toBe('function');
    expect(typeof window.__ULVO_DEBUG__.listVoices).toBe('function');
  });
});

describe('signing in and out', () => {
  it('log in through the gate, then log out back to it', async () => {
    const requests = stubBackend({
      'POST /api/auth/login': () => json(200, { token: 'fresh', user: KIM }),
      'GET /api/auth/me': () => json(200, { user: KIM }),
      'POST /api/auth/logout': () => json(200, {}),
    });
    const user = userEvent.setup();
    render(<App />);
    await user.type(await screen.findByLabelText('이메일'), 'kim@example.com');
    await user.type(screen.getByLabelText('비밀번호'), 'secret1');
    await user.click(screen.getByRole('button', { name: '로그인' }));
    await screen.findByTestId('sidebar');
    expect(JSON.parse(localStorage.getItem('auth_user'))).toEqual(KIM);

    await user.click(screen.getByRole('button', { name: '로그아웃' }));
    await screen.findByRole('heading', { name: '로그인' });
    expect(requests.at(-1)).toMatchObject({
      method: 'POST',
      pathname: '/api/auth/logout',
      headers: { Authorization: 'Bearer fresh' },
    });
    expect(localStorage.getItem('auth_user')).toBeNull();
    await expect(readToken()).resolves.toBeNull();
  });

  it('a refused log-in shows the backend text and stays at the gate', async () => {
    stubBackend({
      'POST /api/auth/login': () => json(401, { detail: 'Invalid email or password' }),
    });
    const user = userEvent.setup();
    render(<App />);
    await user.type(await screen.findByLabelText('이메일'), 'kim@example.com');
    await user.type(screen.getByLabelText('비밀번호'), 'wrong');
    await user.click(screen.getByRole('button', { name: '로그인' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid email or password');
    expect(screen.queryByTestId('sidebar')).toBeNull();
  });

  it.each([
    ['12345', '12345', true],
    ['123456', '12345', true],
    ['123456', '123456', false],
  ])(
    'sign-up button with password %s and confirmation %s disabled: %s',
    async (pw, confirmation, disabled) => {
      stubBackend();
      const user = userEvent.setup();
      render(<App />);
      await user.click(await screen.findByRole('button', { name: '회원가입' }));
      await user.type(screen.getByLabelText('비밀번호'), pw);
      await user.type(screen.getByLabelText('비밀번호 확인'), confirmation);
      expect(screen.getByRole('button', { name: '회원가입' }).disabled).toBe(disabled);
    },
  );
});

describe('conversation list', () => {
  const history = [
    {
      id: '1',
      title: 'older',
      date: '2024. 1. 2.',
      input: 'older question',
      response: 'older answer',
      messages: [],
    },
    {
      id: '2',
      title: 'newer',
      date: '2024. 5. 6.',
      messages: [
        { role: 'user', content: 'first' },
        { role: 'assistant', content: 'a1' },
        { role: 'user', content: 'follow-up' },
        { role: 'assistant', content: 'a2' },
      ],
    },
  ];

  it('loads sorted newest first', async () => {
    await renderSignedIn({ history });
    await waitFor(() => expect(historyTitles()).toEqual(['newer', 'older']));
  });

  it('selecting an entry without input puts the last user message into the box', async () => {
    const { user } = await renderSignedIn({ history });
    await user.click(await screen.findByRole('button', { name: 'newer' }));
    expect(screen.getByRole('textbox')).toHaveValue('follow-up');
    await user.click(screen.getByRole('button', { name: 'older' }));
    expect(screen.getByRole('textbox')).toHaveValue('older question');
    expect(screen.getByText('older answer')).toBeInTheDocument();
  });

  it('a send adds an entry first, selected and stored; a follow-up extends it', async () => {
    const { user } = await renderSignedIn({ history });
    await screen.findByRole('button', { name: 'newer' });
    await user.type(screen.getByRole('textbox'), '새 질문{Enter}');
    await waitFor(() => expect(historyTitles()).toEqual(['새 질문', 'newer', 'older']));
    expect(screen.getByText('answer to 새 질문')).toBeInTheDocument();
    expect(document.querySelector('.history-item.selected')).toHaveTextContent('새 질문');

    await user.type(screen.getByRole('textbox'), 'again{Enter}');
    await waitFor(() => expect(screen.getByText('answer to again')).toBeInTheDocument());
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem(HISTORY_KEY))[0].messages).toHaveLength(4),
    );
    const stored = JSON.parse(localStorage.getItem(HISTORY_KEY));
    expect(stored.map((c) => c.title)).toEqual(['새 질문', 'newer', 'older']);
    expect(stored[0].messages.map((m) => m.content)).toEqual([
      '새 질문',
      'answer to 새 질문',
      'again',
      'answer to again',
    ]);
  });

  it('Shift+Enter inserts a line break instead of sending', async () => {
    const { user } = await renderSignedIn();
    await user.type(screen.getByRole('textbox'), 'one{Shift>}{Enter}{/Shift}two');
    expect(screen.getByRole('textbox')).toHaveValue('one\ntwo');
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
  });

  it('deleting the selected entry clears the chat view and the input box', async () => {
    const { user } = await renderSignedIn({ history });
    await user.click(await screen.findByRole('button', { name: 'older' }));
    const item = screen.getByRole('button', { name: 'older' }).closest('li');
    await user.click(within(item).getByRole('button', { name: '삭제' }));
    expect(historyTitles()).toEqual(['newer']);
    expect(screen.getByRole('textbox')).toHaveValue('');
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent(/kim님!$/);
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem(HISTORY_KEY)).map((c) => c.id)).toEqual(['2']),
    );
  });

  it('deleting another entry keeps the selection', async () => {
    const { user } = await renderSignedIn({ history });
    await user.click(await screen.findByRole('button', { name: 'older' }));
    const other = screen.getByRole('button', { name: 'newer' }).closest('li');
    await user.click(within(other).getByRole('button', { name: '삭제' }));
    expect(screen.getByRole('textbox')).toHaveValue('older question');
  });

  const pressButton = (name) => (user, box) =>
    user.click(within(box).getByRole('button', { name }));
  it.each([
    ['OK', pressButton('OK'), true],
    ['Cancel', pressButton('Cancel'), false],
    ['Escape', (user) => user.keyboard('{Escape}'), false],
  ])('clear all, answered %s', async (_answer, answer, cleared) => {
    const { user } = await renderSignedIn({ history });
    await user.click(await screen.findByTitle('대화 기록 삭제'));
    const box = screen.getByTestId('confirm-box');
    expect(box).toHaveTextContent('정말 모든 대화 기록을 삭제하시겠습니까?');
    await answer(user, box);
    expect(screen.queryByTestId('confirm-box')).toBeNull();
    expect(historyTitles()).toEqual(cleared ? [] : ['newer', 'older']);
    expect(localStorage.getItem(HISTORY_KEY) === null).toBe(cleared);
    expect(screen.queryByTitle('대화 기록 삭제') === null).toBe(cleared);
  });

  it('an unreadable stored list gives an empty list and logs the parse failure', async () => {
    localStorage.setItem(HISTORY_KEY, '[{oops');
    await renderSignedIn();
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith('히스토리 파싱 실패:', expect.anything()),
    );
    expect(historyTitles()).toEqual([]);
  });
});

describe('frame controls', () => {
  it('the sidebar toggle collapses and expands', async () => {
    const { user } = await renderSignedIn();
    const sidebar = screen.getByTestId('sidebar');
    await user.click(screen.getByTitle('접기'));
    expect(sidebar).toHaveClass('collapsed');
    expect(screen.queryByText('ULVO Vexil')).toBeNull();
    expect(screen.queryByText('최근 대화')).toBeNull();
    await user.click(screen.getByTitle('펼치기'));
    expect(sidebar).not.toHaveClass('collapsed');
    expect(screen.getByText('ULVO Vexil')).toBeInTheDocument();
  });

  // The sidebar's texts, and the input box's placeholder two views further down.
  it.each([
    ['ko-KR', ['채팅', '에코시스템', '최근 대화', '로그아웃'], '커리큘럼 입력하세요'],
    ['ja-JP', ['チャット', 'エコシステム', '最近のチャット', 'ログアウト'], 'カリキュラムを入力'],
    ['zh-TW', ['聊天', '生态系统', '最近聊天', '注销'], '输入课程'],
    ['fr-FR', ['Chat', 'Ecosystem', 'Recent Chats', 'Logout'], 'Enter curriculum'],
  ])('browser language %s', async (tag, texts, placeholder) => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);
    await renderSignedIn();
    for (const text of texts) expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.getByRole('textbox').getAttribute('placeholder')).toContain(placeholder);
  });

  it('navigation switches views; the profile opens the settings view', async () => {
    const { user } = await renderSignedIn();
    await user.click(screen.getByRole('button', { name: 'Workspace' }));
    expect(screen.getByTestId('workspace-view')).toHaveTextContent('다중 에이전트 협력 작업공간');
    await user.click(screen.getByRole('button', { name: '에코시스템' }));
    expect(screen.getByTestId('ecosystem-view')).toBeInTheDocument();
    await user.click(screen.getByTitle('kim'));
    expect(screen.getByTestId('settings-window')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '닫기' }));
    expect(screen.getByRole('textbox')).toBeInTheDocument();
  });

  it('attaching the same path twice keeps one chip and closes the overlay each time', async () => {
    const { user } = await renderSignedIn();
    for (let i = 0; i < 2; i += 1) {
      await user.click(screen.getByTitle(i === 0 ? '파일 첨부' : '1개 파일 첨부됨'));
      await user.click(screen.getByRole('button', { name: 'pick report' }));
      expect(screen.queryByTestId('overlay-layer')).toBeNull();
    }
    expect(document.querySelectorAll('.attachment-chip')).toHaveLength(1);
    expect(screen.getByText('PDF')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'report.pdf 제거' }));
    expect(document.querySelectorAll('.attachment-chip')).toHaveLength(0);
  });

  it('the add menu opens overlays, the ecosystem view and toggles the workspace send mode', async () => {
    const { user } = await renderSignedIn();
    const openMenu = () => user.click(screen.getByTitle('기능 추가'));
    await openMenu();
    await user.click(screen.getByRole('menuitem', { name: '보안 · 터미널 · 로그' }));
    expect(screen.getByTestId('overlay-layer')).toHaveAttribute('data-overlay', 'security');
    await user.click(screen.getByTestId('overlay-layer'));
    expect(screen.queryByTestId('overlay-layer')).toBeNull();

    await openMenu();
    await user.click(screen.getByRole('menuitem', { name: 'ULVO Workspace 활성화' }));
    await openMenu();
    expect(screen.getByRole('menuitem', { name: 'ULVO Workspace 비활성화' })).toBeInTheDocument();
    await user.click(screen.getByRole('menuitem', { name: '쿼리' }));
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('signing out keeps the list and the attachments', async () => {
    const { user } = await renderSignedIn({
      history: [{ id: '1', title: 'kept', date: '2024. 1. 1.' }],
    });
    await user.click(screen.getByTitle('파일 첨부'));
    await user.click(screen.getByRole('button', { name: 'pick report' }));
    await user.click(screen.getByRole('button', { name: '로그아웃' }));
    await screen.findByRole('heading', { name: '로그인' });
    await storeToken('tok2');
    localStorage.setItem('auth_user', JSON.stringify(KIM));
    stubBackend({
      'GET /api/auth/me': () => json(200, { user: KIM }),
      'POST /api/auth/login': () => json(200, { token: 'tok3' }),
    });
    await user.type(screen.getByLabelText('이메일'), 'kim@example.com');
    await user.type(screen.getByLabelText('비밀번호'), 'secret1');
    await user.click(screen.getByRole('button', { name: '로그인' }));
    await screen.findByTestId('sidebar');
    expect(historyTitles()).toEqual(['kept']);
    expect(document.querySelectorAll('.attachment-chip')).toHaveLength(1);
  });
});

describe('voice input', () => {
  const layer = () => screen.queryByTestId('voice-visualizer');
  // The layer's chunk is loaded when it is first shown.
  const turnOnInput = async (user) => {
    await user.click(screen.getByTitle('음성 입력 활성화'));
    await screen.findByTestId('voice-visualizer');
  };

  it('without speech recognition in the web view, the layer shows why and that it stopped; the mode stays', async () => {
    const { user } = await renderSignedIn();
    await turnOnInput(user);
    const error = within(layer()).getByRole('alert');
    expect(error).toHaveTextContent(/^음성 인식 오류: ❌ Web Speech API가 이 브라우저에서/);
    expect(within(layer()).getByRole('status')).toHaveTextContent('음성 인식이 중지되었습니다');
    expect(screen.getByTitle('음성 출력으로 전환')).toBeInTheDocument();
    // Once the layer is gone, the same text is the chat view's working text.
    await user.keyboard('{Escape}');
    expect(screen.getByTestId('working-text')).toHaveTextContent(error.textContent);
  });

  describe('with a recognizer', () => {
    beforeEach(() => installFakeRecognition());
    afterEach(() => removeFakeRecognition());

    it('the voice button cycles off → input → output → off; Escape ends it', async () => {
      const { user } = await renderSignedIn();
      await turnOnInput(user);
      expect(screen.getByTestId('voice-visualizer')).toHaveTextContent('음성 입력 중...');
      await user.click(screen.getByTitle('음성 출력으로 전환'));
      expect(screen.getByTestId('voice-visualizer')).toHaveTextContent('음성 출력 중...');
      await user.keyboard('{Escape}');
      expect(screen.queryByTestId('voice-visualizer')).toBeNull();
      expect(screen.getByTitle('음성 입력 활성화')).toBeInTheDocument();
    });

    it('a recognition error is shown on the layer; the next entry into input listens again', async () => {
      const { user } = await renderSignedIn();
      await turnOnInput(user);
      act(() => FakeRecognition.latest().onstart());
      expect(within(layer()).getByRole('status')).toHaveTextContent(/^음성 입력 중\.\.\.$/);
      act(() => FakeRecognition.latest().fail('not-allowed'));
      expect(within(layer()).getByRole('alert')).toHaveTextContent(
        '음성 인식 오류: 마이크 권한이 거부되었습니다. 브라우저 설정에서 마이크 권한을 허용해주세요.',
      );
      expect(within(layer()).getByRole('status')).toHaveTextContent('음성 인식이 중지되었습니다');
      for (const title of ['음성 출력으로 전환', '음성 비활성화', '음성 입력 활성화'])
        await user.click(screen.getByTitle(title));
      expect(FakeRecognition.instances).toHaveLength(2);
      expect(within(layer()).getByRole('status')).toHaveTextContent(/^음성 입력 중\.\.\.$/);
      expect(within(layer()).queryByRole('alert')).toBeNull();
    });

    it('a sentence heard while listening is put in the box and sent half a second later', async () => {
      const { user } = await renderSignedIn();
      await turnOnInput(user);
      vi.useFakeTimers({ shouldAdvanceTime: true });
      try {
        act(() => FakeRecognition.latest().hear('오늘 날씨 알려줘'));
        expect(screen.getByRole('textbox')).toHaveValue('오늘 날씨 알려줘');
        await act(async () => vi.advanceTimersByTime(600));
        await waitFor(() => expect(historyTitles()).toEqual(['오늘 날씨 알려줘']));
      } finally {
        vi.useRealTimers();
      }
    });

    it.each([
      ['Escape', (user) => user.keyboard('{Escape}')],
      ['a click on the layer', (user) => user.click(screen.getByTestId('voice-visualizer'))],
      ['the voice button', (user) => user.click(screen.getByTitle('음성 출력으로 전환'))],
    ])(
      'leaving input by %s stops recognition; what it still reports is dropped',
      async (_how, leave) => {
        const { user } = await renderSignedIn();
        await turnOnInput(user);
        const recognition = FakeRecognition.latest();
        act(() => recognition.onstart());
        await leave(user);
        expect(recognition.stops).toBe(1);
        vi.useFakeTimers({ shouldAdvanceTime: true });
        try {
          act(() => recognition.hear('늦게 들린 문장'));
          await act(async () => vi.advanceTimersByTime(600));
        } finally {
          vi.useRealTimers();
        }
        expect(screen.getByRole('textbox')).toHaveValue('');
        expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
      },
    );
  });
});

describe('web mode', () => {
  it('registers no window events and says so', async () => {
    await renderSignedIn();
    await act(async () => {});
    expect(console.info).toHaveBeenCalledWith(expect.stringContaining('웹 모드'));
  });
});
