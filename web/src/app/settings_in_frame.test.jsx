// The settings window inside the frame: what it changes reaches the sidebar and the chat view.
import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import App from './App.jsx';
import { HISTORY_KEY } from './conversations.js';
import { storeToken } from '../backend/token_store.js';
import { json, stubBackend } from '../test/backend_double.js';
import { settingsRow as row } from '../test/settings_rows.js';
import { startEachTestSignedOut } from '../test/signed_out_start.js';

startEachTestSignedOut();

describe('inside the frame', () => {
  const KIM = { username: 'kim', email: 'kim@example.com' };
  const HISTORY = [
    { id: '2', title: 'second', date: '2024. 5. 2.', input: 'b', response: 'B', messages: [] },
    { id: '1', title: 'first', date: '2024. 5. 1.', input: 'a', response: 'A', messages: [] },
  ];

  async function renderApp() {
    localStorage.setItem(HISTORY_KEY, JSON.stringify(HISTORY));
    localStorage.setItem('auth_user', JSON.stringify(KIM));
    await storeToken('tok');
    stubBackend({ 'GET /api/auth/me': () => json(200, { user: KIM }) });
    const user = userEvent.setup();
    render(<App />);
    await screen.findByTestId('sidebar');
    await waitFor(() => expect(document.querySelectorAll('.history-item')).toHaveLength(2));
    return user;
  }

  it('"모든 대화 기록 삭제" empties the sidebar list and its stored copy', async () => {
    const user = await renderApp();
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await user.click(document.querySelector('.profile'));
    await user.click(row('데이터 제어 및 기록'));
    await user.click(row('모든 대화 기록 삭제'));
    expect(alert).toHaveBeenCalledWith('삭제 완료');
    expect(document.querySelectorAll('.history-item')).toHaveLength(0);
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
  });

  it('after clearing, the conversation that was open is gone from the chat view too', async () => {
    const user = await renderApp();
    vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.spyOn(window, 'confirm').mockReturnValue(true);
    await user.click(screen.getByText('second'));
    expect(document.querySelector('.greeting')).toBeNull();
    await user.click(document.querySelector('.profile'));
    await user.click(row('데이터 제어 및 기록'));
    await user.click(row('모든 대화 기록 삭제'));
    await user.click(screen.getByRole('button', { name: '닫기' }));
    expect(document.querySelector('.greeting')).not.toBeNull();
  });

  it.each([
    ['', () => {}],
    [
      ' with every write to local storage refused (a full storage)',
      () =>
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        }),
    ],
  ])('a saved profile reaches the sidebar%s', async (_when, fillStorage) => {
    const user = await renderApp();
    fillStorage();
    await user.click(document.querySelector('.profile'));
    await user.click(row('프로필 정보'));
    const name = screen.getByLabelText('사용자 이름');
    await waitFor(() => expect(name).toHaveValue('kim'));
    await user.clear(name);
    await user.type(name, '새이름');
    await user.click(screen.getByRole('button', { name: '설정 저장' }));
    await screen.findByText('✅ 설정이 저장되었습니다.');
    expect(document.querySelector('.sidebar')).toHaveTextContent('새이름');
  });
});
