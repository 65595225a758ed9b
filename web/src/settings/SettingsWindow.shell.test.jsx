// The settings window inside the desktop shell: a fake "ulvo" handler answers load_config,
// save_config and get_npu_info; the backend is a fetch double.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeShell } from '../test/fake_shell.js';
import { FakeKeyring } from '../test/fake_keyring.js';
import { json, stubBackend } from '../test/backend_double.js';
import { silenceConsole } from '../test/quiet_console.js';
import { settingsRow as row } from '../test/settings_rows.js';

// The speech settings' storage is the voice module's business; here it is a recording double.
const speechStore = vi.hoisted(() => ({
  value: { key: '', voiceId: 'voice-default' },
  saves: [],
  failRead: false,
}));
vi.mock('../voice/speech_settings.js', () => ({
  readSpeechSettings: async () => {
    if (speechStore.failRead) throw new Error('keyring locked');
    return { ...speechStore.value };
  },
  saveSpeechSettings: async (settings) => {
    speechStore.saves.push(settings);
    speechStore.value = { ...settings };
  },
}));

// What the native side answers for a settings file holding these values (all 23 keys).
const STORED = {
  apiKey: 'ulvo-key',
  openaiKey: 'sk-open',
  anthropicKey: 'sk-ant',
  moonshotKey: 'sk-moon',
  modelType: 'Cobrix',
  useLocalModel: true,
  ollamaEndpoint: 'http://localhost:11434',
  securityLevel: 'High',
  userName: '김민지',
  userEmail: 'minji@example.com',
  phoneNumber: '+82 10-0000-0000',
  avatarUrl: '',
  enableTokenOptimization: false,
  enableMemory: true,
  enableNotifications: false,
  theme: 'light',
  language: 'ja',
  encryptionEnabled: false,
  enableOmniControl: true,
  temperature: 1.0,
  autoApplyPatches: true,
  piiScrubbingLevel: 'Standard',
  terminalShell: 'bash',
};

const NPU = {
  chip_name: 'Stand-in M3',
  ane_cores: 16,
  ane_tops: 15.8,
  cpu_cores: 8,
  memory_gb: 24,
  is_apple_silicon: true,
  mlx_available: true,
  coremltools_available: false,
  mps_available: true,
  recommended_backend: 'mlx',
  available_backends: ['mlx', 'coremltools', 'mps', 'onnx'],
};

let SettingsWindow;
let native; // what each command does: {name: (args) => answer}
let saved;
let keyring;

function install() {
  installFakeShell({
    commands: {
      load_config: () => native.load_config(),
      save_config: (args) => native.save_config(args),
      get_npu_info: () => native.get_npu_info(),
    },
    shell: keyring.ops,
  });
}

beforeAll(async () => {
  keyring = new FakeKeyring();
  install();
  const bridge = await import('../shell/bridge.js');
  await bridge.loadBridge();
  expect(bridge.bridgeAvailable).toBe(true);
  SettingsWindow = (await import('./SettingsWindow.jsx')).default;
});

beforeEach(() => {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue('ko-KR');
  silenceConsole();
  saved = [];
  keyring = new FakeKeyring();
  speechStore.value = { key: '', voiceId: 'voice-default' };
  speechStore.saves = [];
  speechStore.failRead = false;
  native = {
    load_config: () => ({ ...STORED }),
    save_config: ({ config }) => void saved.push(config),
    get_npu_info: () => NPU,
  };
  install();
});

async function open({ backend = {}, ...props } = {}) {
  const requests = stubBackend(backend);
  const user = userEvent.setup();
  const onSaved = vi.fn();
  const onClose = vi.fn();
  render(<SettingsWindow onSaved={onSaved} onClose={onClose} {...props} />);
  // The user name row shows the loaded name once load_config has answered.
  await screen.findByText(STORED.userName);
  return { user, onSaved, onClose, requests };
}

// Every write to local storage refused, as by a storage that a long history has filled.
function fillStorage() {
  return vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  });
}

const page = () => screen.getByTestId('settings-window').dataset.page;

async function apply(user) {
  await user.click(screen.getByRole('button', { name: '설정 저장' }));
}

describe('opening', () => {
  it.each([
    ['the stored file wins over local storage', 'Halvetra', () => ({ ...STORED }), 'Cobrix'],
    [
      'a file without modelType answers it empty, which replaces local storage',
      'Halvetra',
      () => ({ ...STORED, modelType: '' }),
      '',
    ],
    [
      'no file: the built-in persona replaces local storage',
      'Halvetra',
      () => ({ ...STORED, modelType: 'ULVO-Brenvik' }),
      'ULVO-Brenvik',
    ],
  ])('modelType: %s', async (_name, stored, load, expected) => {
    localStorage.setItem('modelType', stored);
    native.load_config = load;
    const { user } = await open();
    await apply(user);
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0].modelType).toBe(expected);
    expect(localStorage.getItem('modelType')).toBe(expected);
  });

  it('a failing load_config keeps the defaults and the persona from local storage', async () => {
    localStorage.setItem('modelType', 'Halvetra');
    native.load_config = () => {
      throw '설정을 읽을 수 없습니다';
    };
    stubBackend();
    const user = userEvent.setup();
    render(<SettingsWindow onSaved={() => {}} onClose={() => {}} />);
    await screen.findByText('Minji');
    await apply(user);
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toMatchObject({
      modelType: 'Halvetra',
      userName: 'Minji',
      userEmail: '',
      temperature: 0.7,
      terminalShell: 'zsh',
    });
    expect(Object.keys(saved[0])).toHaveLength(23);
  });

  it('with a login token the current user gives the name and e-mail', async () => {
    keyring.set('auth_token', 'tok');
    const { user, requests } = await open({
      backend: {
        'GET /api/auth/me': () =>
          json(200, { user: { username: 'backend-kim', email: 'kim@backend.test' } }),
      },
    });
    await screen.findByText('backend-kim');
    expect(requests[0].headers).toEqual({ Authorization: 'Bearer tok' });
    await apply(user);
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toMatchObject({ userName: 'backend-kim', userEmail: 'kim@backend.test' });
  });

  it('a failed current-user request only logs; the stored profile stays', async () => {
    keyring.set('auth_token', 'tok');
    const { user } = await open({ backend: { 'GET /api/auth/me': () => json(500, {}) } });
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        '사용자 정보 로드 실패:',
        'Failed to get user info',
      ),
    );
    await apply(user);
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toMatchObject({ userName: STORED.userName, userEmail: STORED.userEmail });
  });

  it.each([
    ['ko-KR', '설정', '설정 저장'],
    ['en-US', 'Settings', 'Save Settings'],
    ['ja-JP', '設定', '設定を保存'],
    ['zh-TW', '设置', '保存设置'],
    ['fr-FR', 'Settings', 'Save Settings'],
  ])(
    'language %s: title %s, apply button %s; the main rows stay Korean',
    async (tag, title, save) => {
      vi.spyOn(navigator, 'language', 'get').mockReturnValue(tag);
      stubBackend();
      render(<SettingsWindow onSaved={() => {}} onClose={() => {}} />);
      expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent(title);
      expect(screen.getByRole('button', { name: save })).toBeInTheDocument();
      expect(screen.getByText('ULVO 지능형 기능 설정')).toBeInTheDocument();
      await screen.findByText(STORED.userName);
    },
  );
});

describe('pages edit their keys; everything else is carried unchanged', () => {
  const cases = [
    [
      'account: user name',
      'account',
      async (user) => {
        const field = screen.getByLabelText('사용자 이름');
        await user.clear(field);
        await user.type(field, '이서연');
      },
      { userName: '이서연' },
    ],
    [
      'account: e-mail',
      'account',
      async (user) => {
        const field = screen.getByLabelText('이메일');
        await user.clear(field);
        await user.type(field, 'not-checked');
      },
      { userEmail: 'not-checked' },
    ],
    [
      'account: avatar upload as a data URL',
      'account',
      async (user) => {
        const file = new File([new Uint8Array([137, 80, 78, 71])], 'me.png', { type: 'image/png' });
        await user.upload(screen.getByTestId('avatar-input'), file);
        await waitFor(() => expect(document.querySelector('img.settings-avatar')).not.toBeNull());
      },
      { avatarUrl: 'data:image/png;base64,iVBORw==' },
    ],
    [
      'apps: Omni-Control off',
      'apps',
      async (user) => {
        await user.click(screen.getByRole('switch', { name: 'Omni-Control 활성화' }));
      },
      { enableOmniControl: false },
    ],
    [
      'security: strict PII level',
      'security',
      async (user) => {
        await user.selectOptions(
          screen.getByLabelText('개인정보 보호(PII) 수준'),
          'Strict (강력함)',
        );
      },
      { piiScrubbingLevel: 'Strict' },
    ],
    [
      'security: encryption on',
      'security',
      async (user) => {
        await user.click(screen.getByRole('switch', { name: '로컬 데이터 암호화' }));
      },
      { encryptionEnabled: true },
    ],
  ];
  const entries = {
    account: '프로필 정보',
    apps: 'ULVO Omni-Control (시스템 협업)',
    security: '안전 및 보안 (PII)',
  };

  it.each(cases)('%s', async (_name, target, edit, change) => {
    const { user, onSaved } = await open();
    await user.click(row(entries[target]));
    expect(page()).toBe(target);
    await edit(user);
    await apply(user);
    await waitFor(() => expect(saved).toHaveLength(1));
    const expected = { ...STORED, ...change };
    expect(saved[0]).toEqual(expected);
    expect(Object.keys(saved[0])).toEqual(Object.keys(STORED));
    expect(onSaved).toHaveBeenCalledWith(expected);
  });

  it('the main page shows the name and the Omni-Control state from the object', async () => {
    native.load_config = () => ({ ...STORED, enableOmniControl: false });
    await open();
    expect(within(row('프로필 정보')).getByText(STORED.userName)).toBeInTheDocument();
    expect(within(row('ULVO Omni-Control (시스템 협업)')).getByText('Off')).toBeInTheDocument();
    expect(within(row('정보 및 법적 고지')).getByText('v1.4.0')).toBeInTheDocument();
  });

  it('the security page offers the three levels with their labels', async () => {
    const { user } = await open();
    await user.click(row('안전 및 보안 (PII)'));
    const options = [...screen.getByLabelText('개인정보 보호(PII) 수준').options].map((o) => [
      o.value,
      o.textContent,
    ]);
    expect(options).toEqual([
      ['Strict', 'Strict (강력함)'],
      ['Standard', 'Standard (표준)'],
      ['Disabled', 'Disabled (해제)'],
    ]);
  });
});

describe('apply', () => {
  it('shows the saved status, hands the object over and clears the status 2 seconds later', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const { user, onSaved } = await open();
      await apply(user);
      await screen.findByText('✅ 설정이 저장되었습니다.');
      expect(onSaved).toHaveBeenCalledTimes(1);
      await act(() => vi.advanceTimersByTimeAsync(1900));
      expect(screen.getByRole('status')).toHaveTextContent('✅ 설정이 저장되었습니다.');
      await act(() => vi.advanceTimersByTimeAsync(200));
      expect(screen.getByRole('status')).toHaveTextContent('');
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    [
      'a file-system error from save_config',
      {
        save_config: () => {
          throw 'Permission denied (os error 13)';
        },
      },
      '저장: Permission denied (os error 13)',
    ],
    [
      'an argument the bridge refuses',
      {
        save_config: () => {
          throw 'invalid length 24, expected fewer elements in array';
        },
      },
      '저장: invalid length 24, expected fewer elements in array',
    ],
  ])('%s is shown as a failure, never as saved', async (_name, override, text) => {
    Object.assign(native, override);
    const { user, onSaved } = await open();
    await apply(user);
    await screen.findByText(text);
    expect(screen.queryByText('✅ 설정이 저장되었습니다.')).toBeNull();
    expect(onSaved).not.toHaveBeenCalled();
  });

  it('a full local storage neither stops the file from being written nor shows as a failure', async () => {
    const { user, onSaved } = await open();
    const edited = { ...STORED, userName: '새이름' };
    await user.click(row('프로필 정보'));
    await user.clear(screen.getByLabelText('사용자 이름'));
    await user.type(screen.getByLabelText('사용자 이름'), edited.userName);
    fillStorage();
    await apply(user);
    await screen.findByText('✅ 설정이 저장되었습니다.');
    expect(saved).toEqual([edited]);
    expect(onSaved).toHaveBeenCalledWith(edited);
    expect(screen.queryByText(/^저장: /)).toBeNull();
  });

  it('a failure after a success is not wiped by the success timer', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const { user } = await open();
      await apply(user);
      await screen.findByText('✅ 설정이 저장되었습니다.');
      native.save_config = () => {
        throw 'disk full';
      };
      await apply(user);
      await screen.findByText('저장: disk full');
      await act(() => vi.advanceTimersByTimeAsync(3000));
      expect(screen.getByRole('status')).toHaveTextContent('저장: disk full');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('navigation', () => {
  it.each([
    ['프로필 정보', 'account', '계정 정보', 'main'],
    ['ULVO Omni-Control (시스템 협업)', 'apps', 'ULVO Omni-Control', 'main'],
    ['안전 및 보안 (PII)', 'security', '안전 및 보안 (Wardelin)', 'main'],
    ['데이터 제어 및 기록', 'data', '데이터 제어 및 기록', 'main'],
    ['에이전트 (Agents)', 'developer', '에이전트 설정', 'main'],
    ['음성 출력 (ElevenLabs)', 'speech', '음성 출력 (ElevenLabs)', 'main'],
    ['정보 및 법적 고지', 'info', '애플리케이션 정보', 'main'],
  ])(
    'row %s opens %s titled %s; the back link returns to %s',
    async (label, target, title, back) => {
      const { user } = await open();
      await user.click(row(label));
      expect(page()).toBe(target);
      expect(screen.getByRole('heading', { level: 3, name: title })).toBeInTheDocument();
      await user.click(screen.getByRole('button', { name: '뒤로가기' }));
      expect(page()).toBe(back);
    },
  );

  it.each([
    ['서비스 이용약관', 'terms'],
    ['개인정보처리방침', 'privacy'],
  ])('%s shows its text from the information page and leads back there', async (label, target) => {
    const { user } = await open();
    await user.click(row('정보 및 법적 고지'));
    expect(within(row('버전')).getByText('v1.4.0 (Stable)')).toBeInTheDocument();
    await user.click(row(label));
    expect(page()).toBe(target);
    expect(screen.getByTestId('legal-text').textContent).toContain('\n');
    await user.click(screen.getByRole('button', { name: '뒤로가기' }));
    expect(page()).toBe('info');
  });

  it('the close button and the backdrop close the window; a click inside does not', async () => {
    const { user, onClose } = await open();
    await user.click(screen.getByText('계정 및 프로필'));
    expect(onClose).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: '닫기' }));
    expect(onClose).toHaveBeenCalledTimes(1);
    await user.click(screen.getByTestId('settings-window').parentElement);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('the account page leads to the password form, which has no back link', async () => {
    const { user } = await open();
    await user.click(row('프로필 정보'));
    await user.click(row('비밀번호 변경'));
    expect(page()).toBe('changePassword');
    expect(screen.getByRole('heading', { name: '🔐 비밀번호 변경' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: '뒤로가기' })).toBeNull();
  });

  it('a changed password returns to the account page about 4 seconds later, still logged in', async () => {
    keyring.set('auth_token', 'tok');
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
      const requests = stubBackend({
        'GET /api/auth/me': () =>
          json(200, { user: { username: STORED.userName, email: STORED.userEmail } }),
        'POST /api/auth/change-password': () =>
          json(200, { message: 'Password changed successfully' }),
      });
      render(<SettingsWindow onSaved={() => {}} onClose={() => {}} />);
      await screen.findByText(STORED.userName);
      await user.click(row('프로필 정보'));
      await user.click(row('비밀번호 변경'));
      await user.type(screen.getByLabelText('현재 비밀번호'), 'old-pass');
      await user.type(screen.getByLabelText('새 비밀번호'), 'new-pass');
      await user.type(screen.getByLabelText('새 비밀번호 확인'), 'new-pass');
      await user.click(screen.getByRole('button', { name: '비밀번호 변경' }));
      await screen.findByText('Password changed successfully');
      const sent = requests.find((r) => r.pathname === '/api/auth/change-password');
      expect(JSON.parse(sent.body)).toEqual({
        current_password: 'old-pass',
        new_password: 'new-pass',
      });
      await act(() => vi.advanceTimersByTimeAsync(3900));
      expect(page()).toBe('changePassword');
      await act(() => vi.advanceTimersByTimeAsync(200));
      expect(page()).toBe('account');
      expect(keyring.get('auth_token')).toBe('tok');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('hardware page', () => {
  const show = async () => {
    const { user } = await open();
    await user.click(row('하드웨어 정보 (NPU/ANE)'));
    await waitFor(() => expect(page()).toBe('hardware'));
    return screen.getByTestId('settings-window');
  };

  it('shows the report with its units, chips and tips', async () => {
    const view = await show();
    const facts = Object.fromEntries(
      [...view.querySelectorAll('.hardware-fact')].map((f) => [
        f.firstChild.textContent,
        f.lastChild.textContent,
      ]),
    );
    expect(facts).toEqual({
      '칩 모델': 'Stand-in M3',
      'Apple Silicon': '✅ Yes',
      'Neural Engine 코어': '16개',
      'ANE TOPS': '~15.8 TFLOPS',
      'CPU 코어': '8개',
      '통합 메모리': '24GB',
    });
    expect([...view.querySelectorAll('.backend-chip')].map((c) => c.textContent)).toEqual([
      '🚀 MLX',
      '🔧 CoreML',
      '⚡ Metal',
      'onnx',
    ]);
    expect(view).toHaveTextContent('추천 백엔드: mlx');
    expect(view).toHaveTextContent('✓ 512GB 메모리로 70B 모델도 8-bit로 로드 가능');
  });

  it.each([
    ['no back ends', { available_backends: [] }, 'CPU만 사용 가능'],
    ['not Apple silicon', { is_apple_silicon: false }, '❌ No'],
    ['whole TOPS get one decimal', { ane_tops: 38 }, '~38.0 TFLOPS'],
  ])('%s', async (_name, change, text) => {
    native.get_npu_info = () => ({ ...NPU, ...change });
    const view = await show();
    expect(view).toHaveTextContent(text);
  });

  it('a failed query logs and leads to the page with the danger text', async () => {
    native.get_npu_info = () => {
      throw 'NPU 감지 실행 오류: No such file or directory (os error 2)';
    };
    const view = await show();
    expect(within(view).getByText('NPU 정보를 불러올 수 없습니다.')).toHaveClass(
      'settings-danger-text',
    );
    expect(console.error).toHaveBeenCalledWith(
      'NPU 정보 로드 실패:',
      'NPU 감지 실행 오류: No such file or directory (os error 2)',
    );
  });

  it('a report loaded once is dropped when the next query fails', async () => {
    const { user } = await open();
    await user.click(row('하드웨어 정보 (NPU/ANE)'));
    await screen.findByText('Stand-in M3');
    await user.click(screen.getByRole('button', { name: '뒤로가기' }));
    native.get_npu_info = () => {
      throw 'NPU 감지 실패: boom';
    };
    await user.click(row('하드웨어 정보 (NPU/ANE)'));
    await screen.findByText('NPU 정보를 불러올 수 없습니다.');
    // The hardware page is shown again, with nothing left of the first report.
    const view = screen.getByTestId('settings-window');
    expect(page()).toBe('hardware');
    expect(view.querySelectorAll('.hardware-fact, .backend-chip')).toHaveLength(0);
    expect(view).not.toHaveTextContent('Stand-in M3');
    expect(view).not.toHaveTextContent('추천 백엔드');
  });
});

describe('agent detection', () => {
  const MAP = {
    'ULVO-Brenvik': { installed: true, endpoint: 'http://127.0.0.1:8000/api/agent/vexil/query' },
    'GPT-4': { installed: true },
    'Claude-3': { installed: false },
    Gemini: { installed: false },
  };

  async function detect(route) {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const { user, requests } = await open({ backend: { 'GET /api/agent/detect': route } });
    await user.click(row('에이전트 (Agents)'));
    await user.click(screen.getByRole('button', { name: '🔍 에이전트 감지' }));
    await waitFor(() => expect(alert).toHaveBeenCalledTimes(1));
    return { alert, requests };
  }

  it('a full local storage keeps the map for this opening and still reports success', async () => {
    fillStorage();
    const { alert } = await detect(() => json(200, { detected_agents: MAP, total_detected: 2 }));
    expect(alert.mock.calls).toEqual([['✅ 에이전트 감지 완료!']]);
    expect(document.querySelectorAll('.agent-card')).toHaveLength(5);
    expect(localStorage.getItem('detectedAgents')).toBeNull();
  });

  it('keeps the map, stores it and shows the five cards in order', async () => {
    const { alert, requests } = await detect(() =>
      json(200, { detected_agents: MAP, total_detected: 2 }),
    );
    expect(alert).toHaveBeenCalledWith('✅ 에이전트 감지 완료!');
    expect(requests[0].url).toBe('http://127.0.0.1:8000/api/agent/detect');
    expect(JSON.parse(localStorage.getItem('detectedAgents'))).toEqual(MAP);
    const cards = [...document.querySelectorAll('.agent-card')];
    expect(cards.map((c) => c.querySelector('.agent-name').textContent)).toEqual([
      'ULVO-Brenvik',
      'GPT-4 (OpenAI)',
      'Claude 3 (Anthropic)',
      'Gemini (Google)',
      'Kimi (Moonshot)',
    ]);
    expect(cards.map((c) => c.querySelector('.agent-state').textContent)).toEqual([
      '✅ 설치됨',
      '✅ 설치됨',
      '❌ 설치 안됨',
      '❌ 설치 안됨',
      '❌ 설치 안됨',
    ]);
    expect(cards[0]).toHaveTextContent('엔드포인트: http://127.0.0.1:8000/api/agent/vexil/query');
    // Install links only on the four provider cards that are missing, opening a new window.
    expect(cards.map((c) => c.querySelector('a.agent-install') !== null)).toEqual([
      false,
      false,
      true,
      true,
      true,
    ]);
    expect(cards[2].querySelector('a').getAttribute('target')).toBe('_blank');
  });

  it('an answer without the map stores an empty one', async () => {
    await detect(() => json(200, {}));
    expect(localStorage.getItem('detectedAgents')).toBe('{}');
    expect(document.querySelectorAll('.agent-card.missing')).toHaveLength(5);
  });

  it('a failed answer alerts its status and keeps the stored map', async () => {
    localStorage.setItem('detectedAgents', JSON.stringify(MAP));
    const { alert } = await detect(() => new Response('backend broke', { status: 503 }));
    expect(alert).toHaveBeenCalledWith('❌ 에이전트 감지 실패 (상태: 503)');
    expect(JSON.parse(localStorage.getItem('detectedAgents'))).toEqual(MAP);
    expect(document.querySelectorAll('.agent-card')).toHaveLength(5);
  });

  it('an unreachable backend alerts the message and the two hints', async () => {
    const { alert } = await detect(() => {
      throw new TypeError('Load failed');
    });
    expect(alert).toHaveBeenCalledWith(
      '❌ 에이전트 감지 실패:\n\nLoad failed\n\n• Backend 서버(8000)가 실행 중인지 확인하세요\n• 네트워크 연결을 확인하세요',
    );
  });

  it.each([
    ['a stored map', 5, JSON.stringify(MAP)],
    ['an unreadable value', 0, '{broken'],
    ['nothing', 0, null],
  ])('opening with %s shows %s cards before any detection', async (_name, count, stored) => {
    if (stored !== null) localStorage.setItem('detectedAgents', stored);
    const { user } = await open();
    await user.click(row('에이전트 (Agents)'));
    expect(document.querySelectorAll('.agent-card')).toHaveLength(count);
  });
});

describe('statistics page', () => {
  const SYSTEM = {
    services: { total_users: 3, total_queries: 42, avg_execution_time: 0.456 },
    storage: { total_size: 3 * 1024 * 1024, total_items: 42 },
    compute: { cached_queries: 5, active_queries: 0, cache_ttl: 300 },
  };
  const history = (times) => ({
    query_history: times.map((t, i) => ({
      created_at: `2024-05-0${i + 1}T09:00:00Z`,
      execution_time: t,
      cached: false,
    })),
  });

  it('opening loads the system and user statistics and shows them', async () => {
    localStorage.setItem('vexil_user_id', 'user_1_abc');
    const { user, requests } = await open({
      backend: {
        'GET /api/agent/vexil/stats': () => json(200, SYSTEM),
        'GET /api/agent/vexil/stats/user/user_1_abc': () => json(200, history([1.0, 2.0, 4.0])),
      },
    });
    await user.click(row('Vexil 3계층 통계'));
    const system = await screen.findByTestId('system-stats');
    expect(system).toHaveTextContent('총 사용자3');
    expect(system).toHaveTextContent('평균 실행시간0.46s');
    expect(system).toHaveTextContent('저장소 크기3.0 MB');
    const personal = await screen.findByTestId('user-stats');
    expect(personal).toHaveTextContent('최근 쿼리:2024-05-01');
    expect(personal).toHaveTextContent('총 쿼리 수:3개');
    expect(personal).toHaveTextContent('평균 실행시간:2.33s');
    expect(screen.getByText('user_1_abc')).toBeInTheDocument();
    // The page's load and the monitor's first load run side by side, each asking for the system
    // statistics first.
    await waitFor(() => expect(requests.length).toBeGreaterThanOrEqual(4));
    const urls = requests.map((r) => r.url);
    expect(urls[0]).toBe('http://localhost:8000/api/agent/vexil/stats');
    expect(new Set(urls)).toEqual(
      new Set([
        'http://localhost:8000/api/agent/vexil/stats',
        'http://localhost:8000/api/agent/vexil/stats/user/user_1_abc',
      ]),
    );
  });

  it('an empty history says so; a failed answer keeps the earlier record', async () => {
    let systemStatus = 200;
    const { user } = await open({
      backend: {
        'GET /api/agent/vexil/stats': () =>
          json(systemStatus, systemStatus === 200 ? SYSTEM : { detail: 'down' }),
        'GET /api/agent/vexil/stats/user/unknown': () => json(200, { query_history: [] }),
      },
    });
    await user.click(row('Vexil 3계층 통계'));
    expect(await screen.findByTestId('user-stats')).toHaveTextContent('아직 쿼리 기록이 없습니다.');
    await screen.findByTestId('system-stats');
    systemStatus = 503;
    await user.click(screen.getByRole('button', { name: '통계 새로고침' }));
    await waitFor(() =>
      expect(screen.getByRole('button', { name: '통계 새로고침' })).toBeEnabled(),
    );
    expect(screen.getByTestId('system-stats')).toHaveTextContent('총 쿼리42');
  });

  it('apiUrl moves the statistics to another base', async () => {
    localStorage.setItem('apiUrl', 'http://127.0.0.1:9000/api');
    const { user, requests } = await open({
      backend: {
        'GET /api/agent/vexil/stats': () => json(200, SYSTEM),
        'GET /api/agent/vexil/stats/user/unknown': () => json(200, { query_history: [] }),
      },
    });
    await user.click(row('Vexil 3계층 통계'));
    await screen.findByTestId('system-stats');
    expect(
      requests.every((r) => r.url.startsWith('http://127.0.0.1:9000/api/agent/vexil/stats')),
    ).toBe(true);
  });

  it('an unreachable backend logs and shows no record', async () => {
    const { user } = await open();
    await user.click(row('Vexil 3계층 통계'));
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith('Vexil 통계 로드 실패:', 'Failed to fetch'),
    );
    expect(screen.queryByTestId('system-stats')).toBeNull();
    expect(screen.getByRole('button', { name: '통계 새로고침' })).toBeEnabled();
  });
});

describe('data page', () => {
  async function openData(props) {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const confirm = vi.spyOn(window, 'confirm');
    const { user } = await open(props);
    await user.click(row('데이터 제어 및 기록'));
    return { user, alert, confirm };
  }

  it('export only says it is being prepared', async () => {
    const { user, alert } = await openData();
    await user.click(row('내 데이터 내보내기'));
    expect(alert).toHaveBeenCalledWith('추출 준비 중...');
  });

  it('delete asks first; on OK the frame clears the list, then it says done', async () => {
    const onClearAllConversations = vi.fn();
    const { user, alert, confirm } = await openData({ onClearAllConversations });
    confirm.mockReturnValueOnce(false);
    await user.click(row('모든 대화 기록 삭제'));
    expect(confirm).toHaveBeenCalledWith('모든 기록을 삭제하시겠습니까?');
    expect(onClearAllConversations).not.toHaveBeenCalled();
    expect(alert).not.toHaveBeenCalled();
    confirm.mockReturnValueOnce(true);
    await user.click(row('모든 대화 기록 삭제'));
    expect(onClearAllConversations).toHaveBeenCalledTimes(1);
    expect(alert).toHaveBeenCalledWith('삭제 완료');
    expect(row('모든 대화 기록 삭제')).toHaveClass('danger');
    expect(row('모든 대화 기록 삭제').querySelector('.settings-row-arrow')).toBeNull();
  });

  it.each([
    ['without a way to clear', undefined],
    [
      'when clearing fails',
      () => {
        throw new Error('storage refused');
      },
    ],
  ])('never claims it deleted %s', async (_name, onClearAllConversations) => {
    const { user, alert, confirm } = await openData({ onClearAllConversations });
    confirm.mockReturnValueOnce(true);
    await user.click(row('모든 대화 기록 삭제'));
    expect(alert).toHaveBeenCalledTimes(1);
    expect(alert.mock.calls[0][0]).toMatch(/^대화 기록을 삭제할 수 없습니다\./);
    expect(alert).not.toHaveBeenCalledWith('삭제 완료');
  });
});

describe('speech output fields', () => {
  async function openSpeech() {
    const opened = await open();
    await opened.user.click(row('음성 출력 (ElevenLabs)'));
    return opened;
  }
  const keyField = () => screen.getByLabelText('ElevenLabs API 키');

  it('a stored key is never shown back; an untouched apply stores nothing', async () => {
    speechStore.value = { key: 'xi-secret-123', voiceId: 'voice-a' };
    const { user } = await openSpeech();
    await waitFor(() => expect(screen.getByLabelText('음성 ID')).toHaveValue('voice-a'));
    expect(keyField()).toHaveValue('');
    expect(keyField()).toHaveAttribute('type', 'password');
    expect(keyField().getAttribute('placeholder')).toContain('저장된 키');
    expect(document.body.innerHTML).not.toContain('xi-secret-123');
    await apply(user);
    await screen.findByText('✅ 설정이 저장되었습니다.');
    expect(speechStore.saves).toEqual([]);
    expect(JSON.stringify(saved)).not.toContain('xi-secret-123');
    expect(JSON.stringify({ ...localStorage })).not.toContain('xi-secret-123');
  });

  it.each([
    [
      'a new key',
      async (user) => user.type(keyField(), 'xi-new'),
      { key: 'xi-new', voiceId: 'voice-a' },
    ],
    [
      'a new voice keeps the stored key',
      async (user) => {
        const field = screen.getByLabelText('음성 ID');
        await user.clear(field);
        await user.type(field, 'voice-b');
      },
      { key: 'xi-old', voiceId: 'voice-b' },
    ],
    [
      'removing the key',
      async (user) => user.click(screen.getByRole('button', { name: '저장된 키 삭제' })),
      { key: '', voiceId: 'voice-a' },
    ],
  ])('%s is stored by the apply button', async (_name, edit, stored) => {
    speechStore.value = { key: 'xi-old', voiceId: 'voice-a' };
    const { user } = await openSpeech();
    await waitFor(() => expect(screen.getByLabelText('음성 ID')).toHaveValue('voice-a'));
    await edit(user);
    await apply(user);
    await screen.findByText('✅ 설정이 저장되었습니다.');
    expect(speechStore.saves).toEqual([stored]);
    expect(keyField()).toHaveValue('');
  });

  it('when the stored settings cannot be read, a voice change is refused instead of wiping the key', async () => {
    speechStore.failRead = true;
    const { user } = await openSpeech();
    await user.type(screen.getByLabelText('음성 ID'), 'voice-b');
    await apply(user);
    await screen.findByText('저장: 음성 출력 설정을 읽지 못해 저장하지 않았습니다');
    expect(speechStore.saves).toEqual([]);
  });
});
