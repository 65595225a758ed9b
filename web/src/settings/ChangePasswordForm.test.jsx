// The password change form: its rules before sending, success and failure texts, the delayed report.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import ChangePasswordForm, { passwordChangeProblem } from './ChangePasswordForm.jsx';
import { deleteToken, storeToken } from '../backend/token_store.js';
import { json, stubBackend } from '../test/backend_double.js';

beforeEach(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
  await storeToken('tok');
});

afterEach(() => deleteToken());

async function fill(user, current, next, confirmation) {
  if (current) await user.type(screen.getByLabelText('현재 비밀번호'), current);
  if (next) await user.type(screen.getByLabelText('새 비밀번호'), next);
  if (confirmation) await user.type(screen.getByLabelText('새 비밀번호 확인'), confirmation);
  await user.click(screen.getByRole('button', { name: '비밀번호 변경' }));
}

describe('password rules, checked in order before anything is sent', () => {
  it.each([
    ['', 'abcdef', 'abcdef', '모든 필드를 입력해주세요'],
    ['old', '', '', '모든 필드를 입력해주세요'],
    ['old', 'abcdef', 'abcdeg', '새 비밀번호가 일치하지 않습니다'],
    ['old', 'abcde', 'abcdeX', '새 비밀번호가 일치하지 않습니다'],
    ['old', 'abcde', 'abcde', '새 비밀번호는 최소 6자 이상이어야 합니다'],
    ['old', 'abcdef', 'abcdef', ''],
  ])('current %j, new %j, confirmation %j: %j', async (current, next, confirmation, problem) => {
    expect(passwordChangeProblem(current, next, confirmation)).toBe(problem);
    if (!problem) return;
    const requests = stubBackend();
    const user = userEvent.setup();
    const onSuccess = vi.fn();
    render(<ChangePasswordForm onSuccess={onSuccess} />);
    await fill(user, current, next, confirmation);
    expect(screen.getByRole('alert')).toHaveTextContent(problem);
    expect(requests).toEqual([]);
    expect(onSuccess).not.toHaveBeenCalled();
  });
});

describe('sending', () => {
  it.each([
    [
      'the answer message',
      { message: 'Password changed successfully' },
      'Password changed successfully',
    ],
    ['the fixed text without one', {}, '비밀번호가 변경되었습니다'],
  ])(
    'a success shows %s, empties the fields and reports 2 seconds later',
    async (_name, body, text) => {
      vi.useFakeTimers({ shouldAdvanceTime: true });
      try {
        const requests = stubBackend({ 'POST /api/auth/change-password': () => json(200, body) });
        const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
        const onSuccess = vi.fn();
        render(<ChangePasswordForm onSuccess={onSuccess} />);
        await fill(user, 'old-pass', 'new-pass', 'new-pass');
        expect(await screen.findByRole('status')).toHaveTextContent(text);
        expect(requests[0].headers).toMatchObject({
          Authorization: 'Bearer tok',
          'Content-Type': 'application/json',
        });
        for (const label of ['현재 비밀번호', '새 비밀번호', '새 비밀번호 확인'])
          expect(screen.getByLabelText(label)).toHaveValue('');
        await act(() => vi.advanceTimersByTimeAsync(1900));
        expect(onSuccess).not.toHaveBeenCalled();
        await act(() => vi.advanceTimersByTimeAsync(200));
        expect(onSuccess).toHaveBeenCalledTimes(1);
      } finally {
        vi.useRealTimers();
      }
    },
  );

  it.each([
    [
      'the backend detail',
      () => json(400, { detail: 'Current password is incorrect' }),
      'Current password is incorrect',
    ],
    [
      'a validation list',
      () => json(422, { detail: [{ msg: 'Field required' }, 'bad'] }),
      'Field required, bad',
    ],
    [
      'the client fallback for a body that is not JSON',
      () => new Response('<html>', { status: 500 }),
      'Failed to change password',
    ],
    [
      'the network error',
      () => {
        throw new TypeError('Failed to fetch');
      },
      'Failed to fetch',
    ],
  ])('a failure shows %s and keeps the fields', async (_name, route, text) => {
    stubBackend({ 'POST /api/auth/change-password': route });
    const user = userEvent.setup();
    const onSuccess = vi.fn();
    render(<ChangePasswordForm onSuccess={onSuccess} />);
    await fill(user, 'old-pass', 'new-pass', 'new-pass');
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(console.error).toHaveBeenCalledWith('[ChangePassword] Error:', text);
    expect(screen.getByLabelText('새 비밀번호')).toHaveValue('new-pass');
    expect(screen.getByRole('button', { name: '비밀번호 변경' })).toBeEnabled();
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('without a login token nothing is sent and the form says so', async () => {
    await deleteToken();
    const requests = stubBackend();
    const user = userEvent.setup();
    render(<ChangePasswordForm onSuccess={() => {}} />);
    await fill(user, 'old-pass', 'new-pass', 'new-pass');
    expect(await screen.findByRole('alert')).toHaveTextContent('Not authenticated');
    expect(requests).toEqual([]);
  });

  it('shows "변경 중..." and is disabled while the request runs', async () => {
    let answer;
    stubBackend({
      'POST /api/auth/change-password': () => new Promise((resolve) => (answer = resolve)),
    });
    const user = userEvent.setup();
    render(<ChangePasswordForm onSuccess={() => {}} />);
    await fill(user, 'old-pass', 'new-pass', 'new-pass');
    expect(await screen.findByRole('button', { name: '변경 중...' })).toBeDisabled();
    await act(async () => answer(json(200, { message: 'ok' })));
    expect(await screen.findByRole('button', { name: '비밀번호 변경' })).toBeEnabled();
  });
});
