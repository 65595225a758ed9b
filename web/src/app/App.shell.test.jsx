// The frame inside the desktop shell: a fake "ulvo" handler and the real injected event hub.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeShell } from '../test/fake_shell.js';
import { FakeKeyring } from '../test/fake_keyring.js';
import { json, stubBackend } from '../test/backend_double.js';
import {
  FakeRecognition,
  installFakeRecognition,
  removeFakeRecognition,
} from '../test/fake_recognition.js';
import { silenceConsole } from '../test/quiet_console.js';

const KIM = { username: 'kim', email: 'kim@example.com' };
let App;
let CHECK_GRACE_MS;
let TOKEN_NOT_KEPT;
let shell;
let keyring = new FakeKeyring();
let config;

let tokenRead;

// `credentials`: shell operations of the credential store in place of the keyring's.
function install({ refuse = [], credentials = {} } = {}) {
  let markTokenRead;
  tokenRead = new Promise((resolve) => (markTokenRead = resolve));
  shell = installFakeShell({
    commands: {
      // Answer after the sign-in check has had its token and run to its end (a macrotask later),
      // so the settings write the profile last.
      load_config: async () => {
        await tokenRead;
        await new Promise((resolve) => setTimeout(resolve, 0));
        return config;
      },
      save_config: ({ config: next }) => void (config = next),
      // The file picker's dialog, cancelled: the panel stays open on its idle text.
      open_file_dialog: () => null,
    },
    shell: {
      ...keyring.ops,
      'credential.get': (args) => {
        markTokenRead();
        return keyring.ops['credential.get'](args);
      },
      ...credentials,
    },
  });
  const hub = window.__ULVO_SHELL__;
  const listen = hub.listen;
  hub.listen = (name, fn) => {
    if (refuse.includes(name)) throw new Error(`refused ${name}`);
    return listen(name, fn);
  };
}

beforeAll(async () => {
  // The bridge decides once, when first evaluated: the shell must be there before that.
  install();
  const bridge = await import('../shell/bridge.js');
  await bridge.loadBridge();
  expect(bridge.bridgeAvailable).toBe(true);
  App = (await import('./App.jsx')).default;
  ({ CHECK_GRACE_MS, TOKEN_NOT_KEPT } = await import('./use_account.js'));
});

beforeEach(() => {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue('ko-KR');
  silenceConsole();
  keyring = new FakeKeyring([['auth_token', 'tok']]);
  config = { userName: '', modelType: '' };
  localStorage.setItem('auth_user', JSON.stringify(KIM));
  install();
});

async function renderApp() {
  const requests = stubBackend({ 'POST /api/auth/logout': () => json(200, {}) });
  render(<App />);
  await screen.findByTestId('sidebar');
  // Listeners are registered asynchronously after the first render.
  await waitFor(() => expect(shell.requests.some((r) => r.cmd === 'load_config')).toBe(true));
  await act(async () => {});
  return requests;
}

const emit = (name, payload = null) => act(() => shell.emitNative(name, payload));

describe('menu events', () => {
  it('toggle-sidebar twice restores the sidebar', async () => {
    await renderApp();
    const sidebar = screen.getByTestId('sidebar');
    await emit('menu-toggle-sidebar');
    expect(sidebar).toHaveClass('collapsed');
    await emit('menu-toggle-sidebar');
    expect(sidebar).not.toHaveClass('collapsed');
  });

  it('settings opens the settings view and keeps it open', async () => {
    await renderApp();
    await emit('menu-settings');
    expect(screen.getByTestId('settings-window')).toBeInTheDocument();
    await emit('menu-settings');
    expect(screen.getByTestId('settings-window')).toBeInTheDocument();
  });

  it('about opens the box with a fresh picture address; the backdrop closes it', async () => {
    await renderApp();
    const user = userEvent.setup();
    await emit('menu-about');
    const box = screen.getByTestId('about-box');
    expect(box).toHaveTextContent('ULVO Vexil');
    expect(box).toHaveTextContent('Version 1.4.0');
    expect(box.querySelector('img').getAttribute('src')).toMatch(/^\/app-logo\.png\?v=\d+$/);
    await user.click(box);
    expect(screen.queryByTestId('about-box')).toBeNull();
  });

  it.each([
    ['menu-show-logs', 'logs', '로그 모니터', 'log-monitor'],
    ['menu-show-terminal', 'terminal', '통합 터미널', 'terminal'],
  ])(
    '%s opens the security hub on its %s tab, a click outside closes it',
    async (event, overlay, tab, panel) => {
      await renderApp();
      const user = userEvent.setup();
      await emit(event);
      expect(screen.getByTestId('overlay-layer')).toHaveAttribute('data-overlay', overlay);
      expect(screen.getByRole('tab', { selected: true })).toHaveTextContent(tab);
      expect(screen.getByTestId(panel)).toBeInTheDocument();
      await user.click(screen.getByTestId('overlay-layer'));
      expect(screen.queryByTestId('overlay-layer')).toBeNull();
    },
  );

  it('the other menu item while the hub is open switches it to that tab; its close button closes it', async () => {
    await renderApp();
    const user = userEvent.setup();
    await emit('menu-show-logs');
    await emit('menu-show-terminal');
    expect(screen.getByRole('tab', { selected: true })).toHaveTextContent('통합 터미널');
    expect(screen.queryByTestId('log-monitor')).toBeNull();
    await user.click(within(screen.getByTestId('security-hub')).getByTitle('닫기'));
    expect(screen.queryByTestId('overlay-layer')).toBeNull();
  });

  it('an overlay set while another view is shown appears when the chat view returns', async () => {
    await renderApp();
    const user = userEvent.setup();
    await emit('menu-settings');
    await emit('menu-show-logs');
    expect(screen.queryByTestId('overlay-layer')).toBeNull();
    await user.click(screen.getByRole('button', { name: '닫기' }));
    expect(screen.getByTestId('overlay-layer')).toHaveAttribute('data-overlay', 'logs');
  });

  it('a batch of events is applied in order', async () => {
    await renderApp();
    await act(() =>
      shell.deliver([
        ['menu-toggle-sidebar', null],
        ['menu-settings', null],
        ['menu-toggle-sidebar', null],
        ['menu-about', null],
      ]),
    );
    expect(screen.getByTestId('sidebar')).not.toHaveClass('collapsed');
    expect(screen.getByTestId('settings-window')).toBeInTheDocument();
    expect(screen.getByTestId('about-box')).toBeInTheDocument();
  });

  it('a listener the shell refuses is reported by name; the others still work', async () => {
    install({ refuse: ['menu-about'] });
    await renderApp();
    expect(console.warn).toHaveBeenCalledWith(
      expect.stringContaining('"menu-about"'),
      expect.anything(),
    );
    await emit('menu-about');
    expect(screen.queryByTestId('about-box')).toBeNull();
    await emit('menu-toggle-sidebar');
    expect(screen.getByTestId('sidebar')).toHaveClass('collapsed');
  });
});

describe('Escape', () => {
  const settings = () => screen.queryByTestId('settings-window');
  const about = () => screen.queryByTestId('about-box');
  const addMenu = () => screen.queryByRole('menu');
  const overlay = () => screen.queryByTestId('overlay-layer');
  const fromAddMenu = (label) => async (user) => {
    await user.click(screen.getByTitle('기능 추가'));
    await user.click(screen.getByRole('menuitem', { name: label }));
  };

  // ready: what shows that the layer is there and settled (a panel's chunk loads on first use).
  it.each([
    ['the settings window', () => emit('menu-settings'), settings, settings],
    ['the about box', () => emit('menu-about'), about, about],
    ['the add menu', (user) => user.click(screen.getByTitle('기능 추가')), addMenu, addMenu],
    [
      'the tools hub',
      fromAddMenu('보안 · 터미널 · 로그'),
      overlay,
      () => screen.queryByTestId('security-hub'),
    ],
    [
      "the assistant's panel",
      fromAddMenu('Amazon Q (지능형 조수)'),
      overlay,
      () => screen.queryByTestId('amazon-q'),
    ],
    [
      "the file picker's panel, its dialog cancelled",
      (user) => user.click(screen.getByTitle('파일 첨부')),
      overlay,
      () => screen.queryByText('로컬 시스템에서 파일을 선택하세요'),
    ],
  ])('closes %s', async (_name, open, shown, ready) => {
    await renderApp();
    const user = userEvent.setup();
    await open(user);
    await waitFor(() => expect(ready()).not.toBeNull());
    await user.keyboard('{Escape}');
    expect(shown()).toBeNull();
    expect(screen.getByRole('textbox')).toBeInTheDocument();
  });

  it('closes the box over an open panel first, then the panel', async () => {
    await renderApp();
    const user = userEvent.setup();
    await fromAddMenu('Amazon Q (지능형 조수)')(user);
    await screen.findByTestId('amazon-q');
    await emit('menu-about');
    await user.keyboard('{Escape}');
    expect(about()).toBeNull();
    expect(overlay()).not.toBeNull();
    await user.keyboard('{Escape}');
    expect(overlay()).toBeNull();
  });

  it('closes the topmost first: the about box over the settings window, then the window', async () => {
    await renderApp();
    const user = userEvent.setup();
    await emit('menu-settings');
    await emit('menu-about');
    await user.keyboard('{Escape}');
    expect(about()).toBeNull();
    expect(settings()).not.toBeNull();
    await user.keyboard('{Escape}');
    expect(settings()).toBeNull();
  });

  it('still turns voice off while it closes the add menu; other keys close nothing', async () => {
    await renderApp();
    const user = userEvent.setup();
    await user.click(screen.getByTitle('음성 입력 활성화'));
    await user.click(screen.getByTitle('기능 추가'));
    await user.keyboard('a');
    expect(addMenu()).not.toBeNull();
    await user.keyboard('{Escape}');
    expect(addMenu()).toBeNull();
    expect(screen.queryByTestId('voice-visualizer')).toBeNull();
  });

  it.each([
    ['ending a composition', { isComposing: true }],
    ['taken by the input method', { keyCode: 229 }],
  ])('an Escape %s closes nothing', async (_how, fields) => {
    await renderApp();
    await emit('menu-about');
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', ...fields }));
    });
    expect(about()).not.toBeNull();
  });
});

describe('voice input and a menu that changes the view', () => {
  beforeEach(() => installFakeRecognition());
  afterEach(() => removeFakeRecognition());

  it.each([
    ['while it listens', null],
    ['after a sentence was heard, before it was sent', '들린 문장'],
  ])('the settings view opened %s: voice ends and nothing is sent', async (_when, heard) => {
    const requests = await renderApp();
    const user = userEvent.setup();
    await user.click(screen.getByTitle('음성 입력 활성화'));
    const recognition = FakeRecognition.latest();
    act(() => recognition.onstart());
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      if (heard) act(() => recognition.hear(heard));
      await emit('menu-settings');
      expect(screen.queryByTestId('voice-visualizer')).toBeNull();
      expect(recognition.stops).toBe(1);
      act(() => recognition.hear('늦게 들린 문장'));
      await act(async () => vi.advanceTimersByTime(1000));
    } finally {
      vi.useRealTimers();
    }
    expect(requests.filter((r) => !r.pathname.startsWith('/api/auth/'))).toEqual([]);
    expect(localStorage.getItem('ulvo_chat_history')).toBeNull();
    // Back in the chat view: voice is off, and a heard sentence waits in the box, unsent.
    await user.click(screen.getByRole('button', { name: '닫기' }));
    expect(screen.getByTitle('음성 입력 활성화')).toBeInTheDocument();
    expect(screen.getByRole('textbox')).toHaveValue(heard ?? '');
  });
});

describe('inside the shell', () => {
  it('settings read after the sign-in check give the profile and the persona', async () => {
    config = {
      userName: '홍길동',
      userEmail: 'hong@example.com',
      avatarUrl: '',
      modelType: 'Halvetra',
    };
    await renderApp();
    await waitFor(() => expect(screen.getByText('홍길동')).toBeInTheDocument());
    expect(screen.getByText('hong@example.com')).toBeInTheDocument();
    expect(document.querySelector('.persona-badge')).toHaveTextContent('Halvetra|Logic & Analysis');
  });

  it('a failing load_config leaves the list unloaded', async () => {
    localStorage.setItem(
      'ulvo_chat_history',
      JSON.stringify([{ id: '1', title: 't', date: '2024. 1. 1.' }]),
    );
    config = undefined;
    shell = null;
    installFakeShell({
      commands: {
        load_config: () => {
          throw '설정을 읽을 수 없습니다';
        },
      },
      shell: { 'credential.get': keyring.ops['credential.get'] },
    });
    stubBackend();
    render(<App />);
    await screen.findByTestId('sidebar');
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        expect.stringContaining('load_config'),
        '설정을 읽을 수 없습니다',
      ),
    );
    expect(document.querySelectorAll('.history-item')).toHaveLength(0);
  });

  it('log-out deletes the credential entry and the cached user', async () => {
    const requests = await renderApp();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: '로그아웃' }));
    await screen.findByRole('heading', { name: '로그인' });
    expect(requests).toEqual([
      expect.objectContaining({
        pathname: '/api/auth/logout',
        headers: { Authorization: 'Bearer tok' },
      }),
    ]);
    expect(keyring.has('auth_token')).toBe(false);
    expect(localStorage.getItem('auth_user')).toBeNull();
  });

  it('a keyring asking to be unlocked: nothing shown behind its prompt, even past the grace; then the frame', async () => {
    let unlock;
    install({
      credentials: {
        'credential.get': () =>
          new Promise((resolve) => (unlock = () => resolve(keyring.get('auth_token')))),
      },
    });
    stubBackend();
    const { container } = render(<App />);
    await new Promise((resolve) => setTimeout(resolve, CHECK_GRACE_MS + 300));
    expect(container).toBeEmptyDOMElement();
    unlock();
    await screen.findByTestId('sidebar');
    expect(screen.queryByRole('heading', { name: '로그인' })).toBeNull();
  });

  it.each([
    ['that keeps the token', null, false],
    ['whose prompt was cancelled', '사용자가 취소했습니다', true],
    [
      'that is missing',
      'The name org.freedesktop.secrets was not provided by any .service files',
      true,
    ],
  ])(
    'a keyring %s: signed in; told when the next start will ask again',
    async (_case, refusal, told) => {
      keyring.clear();
      localStorage.removeItem('auth_user');
      if (refusal) {
        install({
          credentials: {
            'credential.set': () => {
              throw refusal;
            },
          },
        });
      }
      // Whether the application was in the page when the notice's box opened.
      const appShownAtNotice = [];
      const alert = vi
        .spyOn(window, 'alert')
        .mockImplementation(() => appShownAtNotice.push(screen.queryByTestId('sidebar') !== null));
      // A frame, and a timeout within it, that come at once, ahead of the render the page still
      // has pending: the order a busy machine may take.
      vi.stubGlobal('requestAnimationFrame', (callback) => {
        const later = globalThis.setTimeout;
        globalThis.setTimeout = (fn) => fn();
        try {
          callback(performance.now());
        } finally {
          globalThis.setTimeout = later;
        }
        return 0;
      });
      stubBackend({
        'POST /api/auth/login': () => json(200, { token: 'tok-run', user: KIM }),
        'GET /api/auth/me': () => json(200, { user: KIM }),
      });
      const user = userEvent.setup();
      render(<App />);
      await user.type(await screen.findByLabelText('이메일'), 'kim@example.com');
      await user.type(screen.getByLabelText('비밀번호'), 'secret-1');
      await user.click(screen.getByRole('button', { name: '로그인' }));
      await screen.findByTestId('sidebar');
      await act(async () => {});
      expect(alert.mock.calls).toEqual(told ? [[TOKEN_NOT_KEPT]] : []);
      expect(appShownAtNotice).toEqual(told ? [true] : []);
      expect(keyring.get('auth_token')).toBe(told ? undefined : 'tok-run');
      // Either way the session goes on with the token.
      const requests = stubBackend({ 'POST /api/auth/logout': () => json(200, {}) });
      await user.click(screen.getByRole('button', { name: '로그아웃' }));
      await screen.findByRole('heading', { name: '로그인' });
      expect(requests[0].headers).toEqual({ Authorization: 'Bearer tok-run' });
    },
  );

  it('token events and streamed lines reach the frame without errors', async () => {
    await renderApp();
    await emit('token-update', [3, 4]);
    await emit('streaming-content', 'line');
    await emit('tokens-final', [3, 4, 7]);
    expect(console.error).not.toHaveBeenCalled();
  });
});

describe('a presentation download inside the shell', () => {
  const DONE =
    '✅ 완료!\n\n📊 3개 슬라이드\n📁 파일이 다운로드되었습니다\n\n회의/미팅에서 바로 사용할 수 있습니다!';

  it.each([
    ['saved', null, DONE],
    [
      'refused by the file system',
      'File name too long (os error 36)',
      '❌ 다운로드 실패: File name too long (os error 36)',
    ],
  ])('%s: the chat says what the shell reported', async (_name, error, text) => {
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:app://localhost/deck');
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    // The shell tells how the download ended after the click, as the web view does.
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => {
      setTimeout(() => emit('download-ended', { url: 'blob:app://localhost/deck', error }), 0);
    });
    stubBackend({
      'POST /api/presentation/generate': () =>
        json(200, {
          success: true,
          slides_count: 3,
          filename: 'deck.pptx',
          pptx_base64: 'UEsDBA==',
        }),
    });
    render(<App />);
    await screen.findByTestId('sidebar');
    const user = userEvent.setup();
    await user.type(screen.getByRole('textbox'), '슬라이드 만들어줘{Enter}');
    const working = await screen.findByTestId('working-text');
    await waitFor(() => expect(working.textContent).toBe(text));
  });
});
