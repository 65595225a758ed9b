// The chat view's parts inside the desktop shell (a fake "ulvo" handler): the answer boxes and app
// control's switch, the persona selector's settings write, the file picker, attachments read for a
// presentation; and the send reducer's run ids.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeShell } from '../test/fake_shell.js';
import { initialSendState, resolveCheckpoint, sendReducer } from './send_state.js';
import { silenceConsole } from '../test/quiet_console.js';

let shell;
let config;
let dialogAnswer;
let AgentResponse;
let PersonaSelector;
let FilePickerView;
let attachmentText;
let usePersona;

function install() {
  shell = installFakeShell({
    commands: {
      load_config: () => config,
      save_config: ({ config: next }) => void (config = next),
      open_file_dialog: () => dialogAnswer(),
      execute_terminal_command: ({ command }) => {
        if (command.includes('missing')) throw 'cat: missing: No such file or directory\n';
        return `contents of ${command}`;
      },
      apply_patch: () => ['a.txt: 1개 패치 적용'],
    },
  });
}

beforeAll(async () => {
  install();
  const bridge = await import('../shell/bridge.js');
  await bridge.loadBridge();
  expect(bridge.bridgeAvailable).toBe(true);
  AgentResponse = (await import('./AgentResponse.jsx')).default;
  PersonaSelector = (await import('./PersonaSelector.jsx')).default;
  FilePickerView = (await import('../tools/FilePickerView.jsx')).default;
  ({ attachmentText } = await import('./handle_command.js'));
  ({ usePersona } = await import('./use_persona.js'));
});

beforeEach(() => {
  silenceConsole();
  config = { modelType: '', enableOmniControl: false, userName: 'x' };
  dialogAnswer = () => null;
  install();
});

describe('AgentResponse', () => {
  const BOTH =
    'fix\n<<<< SEARCH\nold\n====\nnew\n>>>> REPLACE\n<<<< APP_CONTROL\ndisplay dialog "it\'s $5"\n>>>>';

  // Both boxes are shown whatever the switch says; the switch decides whether the command runs.
  function renderBoth(enabled) {
    config.enableOmniControl = enabled;
    const run = vi.fn();
    render(<AgentResponse text={BOTH} onRunAppControl={run} />);
    expect(screen.getByTestId('patch-box')).toHaveTextContent(
      'ULVO Quellor가 수술적 패치를 생성했습니다.',
    );
    expect(screen.getByTestId('app-control-box')).toHaveTextContent(
      'ULVO Omni-Control이 앱 제어 명령을 준비했습니다.',
    );
    return run;
  }

  it('app control switched on: Execute is offered and runs the command', async () => {
    const run = renderBoth(true);
    await userEvent.click(await screen.findByRole('button', { name: '명령 실행 (Execute)' }));
    expect(run).toHaveBeenCalledWith('display dialog "it\'s $5"');
  });

  it('app control switched off: a notice instead of Execute', async () => {
    renderBoth(false);
    await waitFor(() =>
      expect(screen.getByTestId('app-control-off')).toHaveTextContent('앱 제어가 꺼져 있습니다'),
    );
    expect(screen.queryByRole('button', { name: '명령 실행 (Execute)' })).toBeNull();
  });

  it('the patch button sends the whole text and shows the answered lines', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    render(<AgentResponse text={`[TOKENS_FINAL: 1, 2, 3]\n${BOTH}`} />);
    await userEvent.click(screen.getByRole('button', { name: '변경 사항 적용' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('a.txt: 1개 패치 적용'));
    expect(shell.requests.find((r) => r.cmd === 'apply_patch').args).toEqual({
      responseText: BOTH,
    });
  });

  it('shows plain text only', () => {
    render(<AgentResponse text={'[Router] hidden\n<img src=x onerror=alert(1)>'} />);
    expect(document.querySelector('.answer-text').textContent).toBe('<img src=x onerror=alert(1)>');
    expect(document.querySelector('img')).toBeNull();
    expect(screen.queryByTestId('patch-box')).toBeNull();
    expect(screen.queryByTestId('app-control-box')).toBeNull();
  });
});

describe('persona selector', () => {
  function Harness() {
    const persona = usePersona();
    return (
      <PersonaSelector
        persona={persona.persona}
        label={persona.label}
        onSelect={persona.selectPersona}
      />
    );
  }

  it('two tabs; a choice closes the dropdown and is written into the settings record', async () => {
    const user = userEvent.setup();
    render(<Harness />);
    await user.click(screen.getByRole('button', { name: /ULVO-Brenvik/ }));
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual([
      'ULVO 핵심 엔진',
      '확장 모델',
    ]);
    expect(
      screen.getAllByRole('option').map((o) => o.querySelector('.persona-option-name').textContent),
    ).toEqual(['ULVO-Brenvik', 'ULVO-Vemmel', 'ULVO-Oskand']);
    expect(screen.getByRole('option', { name: /ULVO-Brenvik/ })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    await user.click(screen.getByRole('tab', { name: '확장 모델' }));
    await user.click(screen.getByRole('option', { name: /Quellor/ }));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.querySelector('.persona-badge')).toHaveTextContent('Quellor|3D Design');
    await waitFor(() =>
      expect(config).toEqual({ modelType: 'Quellor', enableOmniControl: false, userName: 'x' }),
    );
  });
});

describe('file picker', () => {
  it.each([
    ['/home/u/보고서.pdf', ['보고서.pdf', '/home/u/보고서.pdf']],
    ['C:\\docs\\a.txt', ['a.txt', 'C:\\docs\\a.txt']],
    ['/home/u/dir/', ['/home/u/dir/', '/home/u/dir/']],
  ])('a chosen %s is handed over as (name, path)', async (path, call) => {
    dialogAnswer = () => path;
    const chosen = vi.fn();
    render(<FilePickerView onSelectFile={chosen} />);
    expect(screen.getByText('파일 선택 중...')).toBeInTheDocument();
    await waitFor(() => expect(chosen).toHaveBeenCalledWith(...call));
    expect(shell.requests.filter((r) => r.cmd === 'open_file_dialog')).toHaveLength(1);
  });

  it.each([
    ['cancelled', () => null, false],
    [
      'failed',
      () => {
        throw 'dialog broke';
      },
      true,
    ],
  ])('%s: the idle text stays, nothing is attached', async (_name, answer, logged) => {
    dialogAnswer = answer;
    const chosen = vi.fn();
    render(<FilePickerView onSelectFile={chosen} />);
    await screen.findByText('파일 선택 다이얼로그를 열었습니다.');
    expect(screen.getByText('로컬 시스템에서 파일을 선택하세요')).toBeInTheDocument();
    expect(chosen).not.toHaveBeenCalled();
    expect(console.error.mock.calls.some(([line]) => line === '파일 선택 오류:')).toBe(logged);
  });
});

describe('attachments of a presentation', () => {
  it('each read with cat and one quoted word; an unreadable one is skipped', async () => {
    const text = await attachmentText([
      { name: 'a.txt', path: "/tmp/it's a.txt" },
      { name: 'gone.txt', path: '/tmp/missing' },
      { name: 'b.md', path: '/tmp/$b`x`.md' },
    ]);
    expect(text).toBe(
      "\n\n=== a.txt ===\ncontents of cat '/tmp/it'\\''s a.txt'\n\n=== b.md ===\ncontents of cat '/tmp/$b`x`.md'",
    );
    expect(console.warn).toHaveBeenCalledWith(
      '[PRESENTATION] 파일 읽기 실패: ',
      'gone.txt',
      expect.any(String),
    );
  });
});

describe('send reducer', () => {
  const run = (state, ...actions) => actions.reduce(sendReducer, state);

  it('a run that is no longer the latest moves neither status nor text', () => {
    const state = run(
      initialSendState,
      { type: 'start', runId: 1 },
      { type: 'start', runId: 2 },
      { type: 'finish', runId: 1, status: 'IDLE', text: 'old' },
      { type: 'response', runId: 1, text: 'old' },
    );
    expect([state.status, state.responseText]).toEqual(['ANALYZING', '']);
    expect(run(state, { type: 'finish', runId: 2, status: 'SUCCESS', text: 'new' })).toMatchObject({
      status: 'SUCCESS',
      responseText: 'new',
    });
  });

  it.each([
    [
      'a follow-up writes under its conversation',
      [
        { type: 'start', runId: 1, place: 'a' },
        { type: 'response', runId: 1, text: 'answer' },
      ],
      ['answer', 'a'],
    ],
    [
      'another conversation chosen meanwhile does not take the answer',
      [
        { type: 'start', runId: 1, place: null },
        { type: 'setResponse', text: 'older answer', place: 'old' },
        { type: 'response', runId: 1, text: 'answer' },
      ],
      ['answer', null],
    ],
    [
      'the new conversation made by the save step takes its text along',
      [
        { type: 'start', runId: 1, place: null },
        { type: 'response', runId: 1, text: 'answer' },
        { type: 'filed', runId: 1, conversationId: 'new' },
      ],
      ['answer', 'new'],
    ],
    [
      'the save step leaves a text of another conversation where it is',
      [
        { type: 'start', runId: 1, place: null },
        { type: 'setResponse', text: 'older answer', place: 'old' },
        { type: 'filed', runId: 1, conversationId: 'new' },
      ],
      ['older answer', 'old'],
    ],
    [
      'a later answer of a filed send goes to the conversation it made',
      [
        { type: 'start', runId: 1, place: null },
        { type: 'filed', runId: 1, conversationId: 'new' },
        { type: 'setResponse', text: 'older answer', place: 'old' },
        { type: 'finish', runId: 1, status: 'IDLE', text: 'final' },
      ],
      ['final', 'new'],
    ],
    [
      'a stale send files without moving the latest one',
      [
        { type: 'start', runId: 1, place: null },
        { type: 'start', runId: 2, place: 'b' },
        { type: 'filed', runId: 1, conversationId: 'new' },
        { type: 'response', runId: 2, text: 'answer' },
      ],
      ['answer', 'b'],
    ],
    [
      'a new conversation clears the text and shows in the new view',
      [{ type: 'setResponse', text: 'older answer', place: 'old' }, { type: 'reset' }],
      ['', null],
    ],
  ])('working text: %s', (_name, actions, [text, place]) => {
    const state = run(initialSendState, ...actions);
    expect([state.responseText, state.responsePlace]).toEqual([text, place]);
  });

  it('steps and pool state come only from the latest workspace run; sources from any', () => {
    const state = run(
      initialSendState,
      { type: 'workspaceStart', runId: 1 },
      { type: 'workspaceStart', runId: 2 },
      { type: 'steps', runId: 1, steps: [{ step: 1, name: 'stale' }] },
      { type: 'poolState', runId: 1, poolState: { totalAgents: 9 } },
      { type: 'steps', runId: 2, steps: (steps) => [...steps, { step: 1, name: 'fresh' }] },
      { type: 'sources', conversationId: 'c1', sources: [1] },
    );
    expect(state.steps).toEqual([{ step: 1, name: 'fresh' }]);
    expect(state.poolState).toBeNull();
    expect(state.sourcesByConversation).toEqual({ c1: [1] });
  });

  it.each([
    [2, 'cp', { status: 'approved' }, 'approved'],
    [2, 'nope', { status: 'approved' }, 'pending'],
    [3, 'cp', { status: 'approved' }, 'pending'],
  ])('checkpoint of step %i id %s', (step, id, changes, status) => {
    const steps = [{ step: 1 }, { step: 2, checkpoints: [{ id: 'cp', status: 'pending' }] }];
    const next = resolveCheckpoint(steps, step, id, changes);
    expect(next[1].checkpoints[0].status).toBe(status);
    expect(steps[1].checkpoints[0].status).toBe('pending');
  });
});
