// The terminal against a fake shell: trimmed commands, output and error blocks, order of answers.
import { describe, expect, it } from 'vitest';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import IntegratedTerminal from './IntegratedTerminal.jsx';
import { installFakeShell } from '../test/fake_shell.js';

const blocks = () =>
  [...screen.getByTestId('terminal-output').querySelectorAll('.terminal-line')].map(
    (e) => e.textContent,
  );
const GREETING = [
  'ULVO Vexil Integrated Terminal v1.4.0',
  '시스템 에이전트와 통신할 준비가 되었습니다.',
];

function terminalShell(run) {
  const fake = installFakeShell({
    commands: { execute_terminal_command: ({ command }) => run(command) },
  });
  return () => fake.requests.filter((r) => r.cmd === 'execute_terminal_command').map((r) => r.args);
}

describe('the integrated terminal', () => {
  it('starts with its greeting, the header and the focused input', () => {
    terminalShell(() => '');
    render(<IntegratedTerminal />);
    expect(blocks()).toEqual(GREETING);
    expect(screen.getByText('통합 터미널')).toBeInTheDocument();
    const input = screen.getByPlaceholderText('명령어 입력...');
    expect(input).toHaveFocus();
    expect(input).toHaveAttribute('spellcheck', 'false');
    expect(input).toHaveAttribute('autocomplete', 'off');
  });

  it.each([
    ['Enter', async (user) => user.keyboard('{Enter}')],
    ['the send button', async (user) => user.click(screen.getByRole('button', { name: '실행' }))],
  ])('runs the trimmed command on %s and shows its output unchanged', async (_name, submit) => {
    const sent = terminalShell((cmd) => `ran ${cmd}\n  indented\n`);
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    await user.type(screen.getByPlaceholderText('명령어 입력...'), '  echo  hi  ');
    await submit(user);
    await waitFor(() => expect(blocks()).toHaveLength(4));
    expect(sent()).toEqual([{ command: 'echo  hi' }]);
    expect(blocks().slice(2)).toEqual(['\n> echo  hi', 'ran echo  hi\n  indented\n']);
    expect(screen.getByPlaceholderText('명령어 입력...')).toHaveValue('');
  });

  it.each([
    ['a failing command', '\n', '[ERROR] \n'],
    ['output and error output of a failure', 'out\n\nerr\n', '[ERROR] out\n\nerr\n'],
    [
      'a shell that cannot start',
      '실행 오류: No such file or directory',
      '[ERROR] 실행 오류: No such file or directory',
    ],
  ])('%s becomes an error block', async (_name, error, shown) => {
    terminalShell(() => {
      throw error;
    });
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    await user.type(screen.getByPlaceholderText('명령어 입력...'), 'false{Enter}');
    await waitFor(() => expect(blocks()).toHaveLength(4));
    expect(blocks()[3]).toBe(shown);
  });

  it('the shell being absent (web mode) is an error block', async () => {
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    await user.type(screen.getByPlaceholderText('명령어 입력...'), 'ls{Enter}');
    await waitFor(() => expect(blocks()).toHaveLength(4));
    expect(blocks()[3]).toBe('[ERROR] ULVO 데스크톱 셸을 사용할 수 없습니다 (웹 모드)');
  });

  it('an input of spaces sends nothing and adds no line', async () => {
    const sent = terminalShell(() => 'x');
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    await user.type(screen.getByPlaceholderText('명령어 입력...'), '   {Enter}');
    await user.click(screen.getByRole('button', { name: '실행' }));
    expect(sent()).toEqual([]);
    expect(blocks()).toEqual(GREETING);
  });

  it('answers are appended as they arrive, and a new command may start while one runs', async () => {
    const pending = {};
    terminalShell((cmd) => new Promise((resolve) => (pending[cmd] = resolve)));
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    const input = screen.getByPlaceholderText('명령어 입력...');
    await user.type(input, 'slow{Enter}');
    await user.type(input, 'quick{Enter}');
    await waitFor(() => expect(Object.keys(pending)).toEqual(['slow', 'quick']));
    await act(async () => pending.quick('quick done'));
    await act(async () => pending.slow('slow done'));
    expect(blocks().slice(2)).toEqual(['\n> slow', '\n> quick', 'quick done', 'slow done']);
  });

  it('keeps the output scrolled to its end and a click anywhere focuses the input', async () => {
    terminalShell(() => 'line\n'.repeat(50));
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    const output = screen.getByTestId('terminal-output');
    Object.defineProperty(output, 'scrollHeight', { configurable: true, get: () => 1234 });
    await user.type(screen.getByPlaceholderText('명령어 입력...'), 'yes{Enter}');
    await waitFor(() => expect(blocks()).toHaveLength(4));
    expect(output.scrollTop).toBe(1234);
    screen.getByPlaceholderText('명령어 입력...').blur();
    await user.click(screen.getByText('통합 터미널'));
    expect(screen.getByPlaceholderText('명령어 입력...')).toHaveFocus();
  });

  it('shows output holding markup as text', async () => {
    terminalShell(() => '<img src=x onerror="window.__pwned=1">');
    const user = userEvent.setup();
    render(<IntegratedTerminal />);
    await user.type(screen.getByPlaceholderText('명령어 입력...'), 'cat page.html{Enter}');
    await waitFor(() => expect(blocks()).toHaveLength(4));
    expect(blocks()[3]).toBe('<img src=x onerror="window.__pwned=1">');
    expect(screen.getByTestId('terminal-output').querySelector('img')).toBeNull();
  });
});
