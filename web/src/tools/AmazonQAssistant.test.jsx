// The Amazon Q panel against a fake shell: the conversation, the waiting bubble, failures.
import { describe, expect, it, vi } from 'vitest';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import AmazonQAssistant from './AmazonQAssistant.jsx';
import { AMAZON_Q_GREETING, amazonQFailureText } from './use_amazon_q.js';
import { installFakeShell } from '../test/fake_shell.js';

const messages = () =>
  [...screen.getByTestId('amazon-q-messages').querySelectorAll('[data-role]')].map((e) => [
    e.dataset.role,
    e.textContent,
  ]);

function qShell(answer) {
  const fake = installFakeShell({
    commands: { amazon_q_query: ({ question }) => answer(question) },
  });
  return () => fake.requests.filter((r) => r.cmd === 'amazon_q_query').map((r) => r.args);
}

const input = () => screen.getByPlaceholderText('클라우드 인프라에 대해 질문하세요...');

describe('the Amazon Q conversation', () => {
  it('opens with the header, the greeting and a close button', async () => {
    qShell(() => '');
    const onClose = vi.fn();
    const user = userEvent.setup();
    render(<AmazonQAssistant onClose={onClose} />);
    expect(screen.getByText('Amazon Q Assistant')).toBeInTheDocument();
    expect(screen.getByText('AI 기반 클라우드 지능 및 비즈니스 조수')).toBeInTheDocument();
    expect(messages()).toEqual([['assistant', AMAZON_Q_GREETING]]);
    await user.click(screen.getByTitle('닫기'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('sends the question exactly as typed, waits, then shows the answer', async () => {
    let answer;
    const sent = qShell(() => new Promise((resolve) => (answer = resolve)));
    const user = userEvent.setup();
    render(<AmazonQAssistant onClose={() => {}} />);
    await user.type(input(), '  S3에 "파일" 저장?  {Enter}');
    expect(sent()).toEqual([{ question: '  S3에 "파일" 저장?  ' }]);
    expect(input()).toHaveValue('');
    expect(messages()).toEqual([
      ['assistant', AMAZON_Q_GREETING],
      ['user', '  S3에 "파일" 저장?  '],
    ]);
    expect(screen.getByTestId('amazon-q-waiting')).toHaveTextContent('추론 중...');
    await act(async () => answer('Amazon Q: S3\nSuggested AWS services: Amazon S3'));
    expect(messages()[2]).toEqual(['assistant', 'Amazon Q: S3\nSuggested AWS services: Amazon S3']);
    expect(screen.queryByTestId('amazon-q-waiting')).toBeNull();
  });

  it('sends with the button; an input of spaces sends nothing', async () => {
    const sent = qShell((q) => `A: ${q}`);
    const user = userEvent.setup();
    render(<AmazonQAssistant onClose={() => {}} />);
    await user.type(input(), '   {Enter}');
    await user.click(screen.getByRole('button', { name: '보내기' }));
    expect(sent()).toEqual([]);
    expect(input()).toHaveValue('   '); // nothing happened, not even clearing
    await user.clear(input());
    await user.type(input(), 'lambda?');
    await user.click(screen.getByRole('button', { name: '보내기' }));
    await waitFor(() => expect(messages()).toHaveLength(3));
    expect(messages()[2]).toEqual(['assistant', 'A: lambda?']);
  });

  it('does not block a second question while one is pending; answers land as they come', async () => {
    const pending = {};
    qShell((q) => new Promise((resolve) => (pending[q] = resolve)));
    const user = userEvent.setup();
    render(<AmazonQAssistant onClose={() => {}} />);
    await user.type(input(), 'first{Enter}');
    await user.type(input(), 'second{Enter}');
    await waitFor(() => expect(Object.keys(pending)).toEqual(['first', 'second']));
    await act(async () => pending.second('two'));
    expect(screen.getByTestId('amazon-q-waiting')).toBeInTheDocument();
    await act(async () => pending.first('one'));
    expect(screen.queryByTestId('amazon-q-waiting')).toBeNull();
    expect(messages().slice(1)).toEqual([
      ['user', 'first'],
      ['user', 'second'],
      ['assistant', 'two'],
      ['assistant', 'one'],
    ]);
  });

  it.each([
    ['a native error text', 'Amazon Q 오류: 알 수 없는 오류', '[오류] 알 수 없는 오류 발생'],
    ['the shell being absent', null, '[오류] 알 수 없는 오류 발생'],
  ])('%s shows the unknown-error message and logs the failure', async (_name, failure, shown) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    if (failure !== null) {
      qShell(() => {
        throw failure;
      });
    }
    const user = userEvent.setup();
    render(<AmazonQAssistant onClose={() => {}} />);
    await user.type(input(), 'why?{Enter}');
    await waitFor(() => expect(messages()).toHaveLength(3));
    expect(messages()[2]).toEqual(['assistant', shown]);
    expect(log).toHaveBeenCalledWith('Amazon Q 오류:', expect.any(String));
  });

  it.each([
    [new Error('network down'), 'network down'],
    [new TypeError('bad'), 'bad'],
    ['plain text', '알 수 없는 오류 발생'],
    [{ message: 'not an error object' }, '알 수 없는 오류 발생'],
    [undefined, '알 수 없는 오류 발생'],
  ])('failure %s reads %s', (failure, text) => {
    expect(amazonQFailureText(failure)).toBe(text);
  });

  it('shows an answer holding markup as text', async () => {
    qShell(() => '<script>window.__pwned = 1</script><b>x</b>');
    const user = userEvent.setup();
    render(<AmazonQAssistant onClose={() => {}} />);
    await user.type(input(), 'x{Enter}');
    await waitFor(() => expect(messages()).toHaveLength(3));
    expect(messages()[2][1]).toBe('<script>window.__pwned = 1</script><b>x</b>');
    expect(screen.getByTestId('amazon-q-messages').querySelector('b')).toBeNull();
  });
});
