// A view that fails to render: its own place says so with the failure and a way back, while the
// sidebar and the rest of the frame stay usable.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, within } from '@testing-library/react';
import { HISTORY_KEY, makeConversation } from './conversations.js';
import { deleteToken } from '../backend/token_store.js';
import { renderSignedInApp } from '../test/signed_in_app.jsx';
import { silenceConsole } from '../test/quiet_console.js';

// Every view the frame hosts, broken.
vi.mock('../ecosystem/EcosystemView.jsx', () => ({
  default: () => {
    throw new Error('에코시스템 고장');
  },
}));
vi.mock('../settings/SettingsWindow.jsx', () => ({
  default: () => {
    throw new Error('설정 고장');
  },
}));
vi.mock('../workspace/WorkspaceModePanel.jsx', () => ({
  default: () => {
    throw new Error('워크스페이스 고장');
  },
}));
vi.mock('../tools/SecurityHub.jsx', () => ({
  default: () => {
    throw new Error('도구 고장');
  },
}));
vi.mock('../chat/ConversationArea.jsx', () => ({
  default: () => {
    throw new Error('대화 고장');
  },
}));

// React reports a render failure to the window as well, in development builds; the boundary is
// what this file looks at.
const quietWindowError = (event) => event.preventDefault();

beforeEach(async () => {
  window.addEventListener('error', quietWindowError);
  vi.spyOn(navigator, 'language', 'get').mockReturnValue('ko-KR');
  silenceConsole();
  await deleteToken();
});

afterEach(async () => {
  window.removeEventListener('error', quietWindowError);
  await deleteToken();
});

const greeting = () => screen.findByRole('heading', { name: /kim님!$/ });

describe('a view that fails to render', () => {
  it.each([
    [
      'ecosystem',
      (user) => user.click(screen.getByTitle('에코시스템')),
      '에코시스템 화면을 표시하지 못했습니다.',
      '에코시스템 고장',
      '채팅으로 돌아가기',
    ],
    [
      'settings',
      (user) => user.click(screen.getByTitle('kim')),
      '설정 화면을 표시하지 못했습니다.',
      '설정 고장',
      '채팅으로 돌아가기',
    ],
    [
      'workspace',
      (user) => user.click(screen.getByTitle('Workspace')),
      'Workspace 화면을 표시하지 못했습니다.',
      '워크스페이스 고장',
      '채팅으로 돌아가기',
    ],
    [
      'tools overlay',
      async (user) => {
        await user.click(screen.getByTitle('기능 추가'));
        await user.click(screen.getByRole('menuitem', { name: /보안 · 터미널 · 로그/ }));
      },
      '이 도구를 표시하지 못했습니다.',
      '도구 고장',
      '닫기',
    ],
    [
      'conversation area',
      (user) => user.click(screen.getByTitle('저장된 대화')),
      '이 대화를 표시하지 못했습니다.',
      '대화 고장',
      '새 대화',
    ],
  ])('%s: says so in its place and leads back', async (_name, open, title, detail, back) => {
    localStorage.setItem(HISTORY_KEY, JSON.stringify([makeConversation('저장된 대화', '답')]));
    const { user } = await renderSignedInApp();
    await greeting();
    await open(user);
    const failure = await screen.findByTestId('view-failure');
    expect(within(failure).getByRole('heading')).toHaveTextContent(title);
    expect(failure).toHaveTextContent(detail);
    // The frame lives on around it.
    expect(screen.getByTestId('sidebar')).toBeInTheDocument();

    await user.click(within(failure).getByRole('button', { name: back }));
    expect(await greeting()).toBeInTheDocument();
    expect(screen.queryByTestId('view-failure')).toBeNull();
    expect(screen.queryByTestId('overlay-layer')).toBeNull();
  });
});
