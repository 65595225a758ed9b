// A local storage filled by a long history: the sends go on, their answers are shown and kept for
// the session, the user is told once what frees room, and the list is stored again once it fits.
import { expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import { HISTORY_KEY } from './conversations.js';
import { STORAGE_FULL_TEXT } from './StorageNotice.jsx';
import { json } from '../test/backend_double.js';
import { fillHistoryNearQuota } from '../test/fill_storage.js';
import { KIM, renderSignedInApp } from '../test/signed_in_app.jsx';
import { startEachTestSignedOut } from '../test/signed_out_start.js';

startEachTestSignedOut();

// Each answer is an ordinary Korean answer of 4,000 characters, numbered.
function backend() {
  let answers = 0;
  return {
    'POST /api/search/web': () => json(200, { results: [] }),
    'POST /api/agent/vexil/query': () => {
      answers += 1;
      return json(200, { result: `답변 ${answers}: ${'가'.repeat(4000)}` });
    },
  };
}

// Each change writes megabytes: waits get the room a busy machine needs.
const SLOW = { timeout: 20_000 };
const stored = () => JSON.parse(localStorage.getItem(HISTORY_KEY));
const notices = () => screen.queryAllByTestId('storage-notice');

it('three sends on a full storage, then deleting older conversations stores the list again', async () => {
  localStorage.setItem('auth_user', JSON.stringify(KIM));
  localStorage.setItem('vexil_user_id', 'user_1_full');
  const filled = fillHistoryNearQuota();
  const before = localStorage.getItem(HISTORY_KEY);
  const { user } = await renderSignedInApp(backend());
  const box = screen.getByRole('textbox');

  const send = async (n) => {
    await user.type(box, `질문 ${n}{Enter}`);
    expect(await screen.findByText(new RegExp(`^답변 ${n}: 가`), {}, SLOW)).toBeInTheDocument();
    await waitFor(() => expect(box).toHaveValue(''), SLOW);
  };
  // Said once, plainly: the notice names what frees room; closing it keeps it closed.
  await send(1);
  expect(notices()).toHaveLength(1);
  expect(notices()[0]).toHaveTextContent(STORAGE_FULL_TEXT);
  await user.click(within(notices()[0]).getByRole('button', { name: '닫기' }));
  expect(notices()).toHaveLength(0);
  for (const n of [2, 3]) {
    await send(n);
    expect(notices()).toHaveLength(0);
  }
  // Nothing stored was dropped or changed; the session keeps every exchange.
  expect(localStorage.getItem(HISTORY_KEY)).toBe(before);
  expect(screen.getByTitle('질문 1')).toBeInTheDocument();
  expect(screen.queryByText(/오류/)).toBeNull();

  // Deleting older conversations: each deletion tries again, and once the list fits it is stored.
  // The list is written after the frame that shows a deletion: the try of each deletion (a write
  // without its entry) is awaited before the next.
  const setItem = vi.spyOn(Storage.prototype, 'setItem');
  const lastListWrite = () => setItem.mock.calls.filter(([key]) => key === HISTORY_KEY).at(-1)?.[1];
  let deleted = 0;
  while (localStorage.getItem(HISTORY_KEY) === before) {
    const title = `오래된 대화 ${deleted}`;
    await user.click(
      within(screen.getByTitle(title).closest('li')).getByRole('button', { name: '삭제' }),
    );
    await waitFor(() => {
      const written = lastListWrite();
      expect(written).toBeDefined();
      expect(written).not.toContain(`"title":"${title}"`);
    });
    deleted += 1;
    expect(deleted).toBeLessThan(10);
  }
  const list = stored();
  expect(list).toHaveLength(filled.count - deleted + 1);
  expect(list[0].messages.map((m) => m.content.slice(0, 5))).toEqual([
    '질문 1',
    '답변 1:',
    '질문 2',
    '답변 2:',
    '질문 3',
    '답변 3:',
  ]);
  expect(list.slice(1).map((c) => c.id)).toEqual(
    JSON.parse(before)
      .slice(deleted)
      .map((c) => c.id),
  );
  expect(notices()).toHaveLength(0);
}, 120_000); // megabytes written many times over, on a machine that may be busy
