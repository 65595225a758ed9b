// What a change renders: a keystroke renders the input area alone, never the conversation list or
// the conversation shown, whatever their size.
import { beforeEach, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import App from './App.jsx';
import { HISTORY_KEY } from './conversations.js';
import { storeToken } from '../backend/token_store.js';
import { stubBackend } from '../test/backend_double.js';
import { silenceConsole } from '../test/quiet_console.js';

const renders = vi.hoisted(() => ({ list: 0, area: 0 }));

// Stand-ins that count their renders; the list offers its entries as plain buttons.
vi.mock('./ConversationList.jsx', () => ({
  default: ({ conversations, onSelect }) => {
    renders.list += 1;
    return (
      <ul>
        {conversations.map((c) => (
          <li key={c.id}>
            <button type="button" onClick={() => onSelect(c)}>
              {c.title}
            </button>
          </li>
        ))}
      </ul>
    );
  },
}));
vi.mock('../chat/AgentResponse.jsx', () => ({
  default: ({ text }) => {
    renders.area += 1;
    return <div>{text}</div>;
  },
}));

const history = Array.from({ length: 30 }, (_, n) => ({
  id: String(n + 1),
  title: `대화 ${n}`,
  date: '2024. 1. 1.',
  input: `질문 ${n}`,
  response: `답 ${n}`,
  messages: [],
}));

beforeEach(async () => {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue('ko-KR');
  silenceConsole();
  localStorage.setItem(HISTORY_KEY, JSON.stringify(history));
  localStorage.setItem('auth_user', JSON.stringify({ username: 'kim', email: 'kim@example.com' }));
  await storeToken('tok');
  stubBackend();
});

it('typing renders neither the list nor the conversation shown', async () => {
  const user = userEvent.setup();
  render(<App />);
  await user.click(await screen.findByRole('button', { name: '대화 7' }));
  await screen.findByText('답 7');
  const box = screen.getByPlaceholderText(/커리큘럼 입력하세요/);
  const before = { ...renders };

  await user.type(box, ' 그리고 더');

  expect(box).toHaveValue('질문 7 그리고 더');
  expect(renders).toEqual(before);
});

it('attaching and removing files renders neither the list nor the conversation', async () => {
  const user = userEvent.setup();
  render(<App />);
  await user.click(await screen.findByRole('button', { name: '대화 3' }));
  await screen.findByText('답 3');
  const before = { ...renders };

  await user.click(screen.getByTitle('파일 첨부'));
  await user.click(await screen.findByRole('button', { name: 'pick report' }));
  await user.click(await screen.findByRole('button', { name: 'report.pdf 제거' }));

  expect(screen.queryByRole('button', { name: 'report.pdf 제거' })).toBeNull();
  expect(renders).toEqual(before);
});

// The file picker stands in for the native dialog.
vi.mock('../tools/FilePickerView.jsx', () => ({
  default: ({ onSelectFile }) => (
    <button type="button" onClick={() => onSelectFile('report.pdf', '/home/u/report.pdf')}>
      pick report
    </button>
  ),
}));
