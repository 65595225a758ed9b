// The Frontier Agents section: tiles by the detected map, the add form, the cards and the query
// box, against the stand-in backend.
import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import EcosystemView from './EcosystemView.jsx';
import {
  FLOW_TIMEOUT_MS,
  ecosystemShell,
  spyBoxes,
  standinBackendForFile,
} from '../test/ecosystem_fixture.js';

vi.setConfig({ testTimeout: FLOW_TIMEOUT_MS });

const backend = standinBackendForFile();

const tile = (provider) => document.querySelector(`[data-provider="${provider}"]`);

async function openForm(detectedAgents) {
  if (detectedAgents !== undefined) {
    await backend.fail({
      path: '/api/agent/detect',
      status: 200,
      body: { detected_agents: detectedAgents },
    });
  }
  const shell = ecosystemShell();
  const boxes = spyBoxes();
  const user = userEvent.setup({ delay: null });
  const { unmount } = render(<EcosystemView />);
  await user.click(screen.getByRole('tab', { name: '확장' }));
  await user.click(screen.getByRole('button', { name: '에이전트 추가' }));
  return { user, boxes, shell, unmount };
}

async function addAgent(user, providerId, key) {
  await waitFor(() => expect(tile(providerId)).toBeEnabled());
  await user.click(tile(providerId));
  await user.type(screen.getByPlaceholderText(`${providerId} API 키 붙여넣기...`), key);
  await user.click(screen.getByRole('button', { name: '추가' }));
}

describe('provider tiles', () => {
  it('follow the detected map: an entry enables its tile even when not installed', async () => {
    await openForm({
      'GPT-4': { installed: true },
      Gemini: { installed: false },
      'ULVO-Brenvik': { installed: true },
    });
    await waitFor(() => expect(tile('openai')).toBeEnabled());
    const states = Object.fromEntries(
      ['openai', 'anthropic', 'google', 'moonshot'].map((id) => [
        id,
        [tile(id).disabled, tile(id).textContent],
      ]),
    );
    expect(states).toEqual({
      openai: [false, 'OpenAI✅ 설치됨'],
      anthropic: [true, 'Anthropic❌ 미설치'],
      google: [false, 'Google✅ 설치됨'],
      moonshot: [true, 'Moonshot❌ 미설치'],
    });
    expect(tile('anthropic').querySelector('img')).toHaveAttribute('src', '/anthropic.png');
  });

  it('with nothing detected every tile is disabled, and the form keeps its initial values', async () => {
    await openForm({});
    await waitFor(() =>
      expect(backend.requests.some((r) => r.path === '/api/agent/detect')).toBe(true),
    );
    for (const id of ['openai', 'anthropic', 'google', 'moonshot']) expect(tile(id)).toBeDisabled();
    expect(screen.getByLabelText('에이전트 이름')).toHaveValue('GPT-4');
  });
});

describe('the add form', () => {
  it('an empty key is refused; a chosen provider sets name and model but not the description', async () => {
    const { user, boxes } = await openForm();
    await waitFor(() => expect(tile('google')).toBeEnabled());
    await user.click(tile('google'));
    expect(screen.getByLabelText('에이전트 이름')).toHaveValue('Gemini');
    await user.click(screen.getByRole('button', { name: '추가' }));
    expect(boxes.texts()).toEqual(['API 키를 입력하세요.']);
    await user.type(screen.getByPlaceholderText('google API 키 붙여넣기...'), 'gk-1');
    await user.click(screen.getByRole('button', { name: '추가' }));
    expect(boxes.texts().at(-1)).toBe('✅ Gemini 에이전트가 추가되었습니다!');
    expect(screen.queryByTestId('provider-form')).toBeNull();
    const card = screen.getByTestId('provider-agent');
    expect(card).toHaveClass('selected');
    expect(within(card).getByText('⭐')).toBeInTheDocument();
    expect(within(card).getByText('Google Gemini')).toBeInTheDocument();
    expect(within(card).getByText('OpenAI GPT-4')).toBeInTheDocument();
    expect(screen.getByText('Frontier Agents (1)')).toBeInTheDocument();
    // Reopened, the form is back to its initial values.
    await user.click(screen.getByRole('button', { name: '에이전트 추가' }));
    expect(screen.getByLabelText('에이전트 이름')).toHaveValue('GPT-4');
    expect(screen.getByPlaceholderText('openai API 키 붙여넣기...')).toHaveValue('');
  });

  it('says truthfully where the key goes, and opens the provider key page through the shell', async () => {
    const { user, shell } = await openForm();
    const note = screen.getByText(/API 키는/);
    expect(note.textContent).not.toMatch(/절대 서버로 전송되지 않습니다/);
    expect(note.textContent).toMatch(/로컬 백엔드로 전송/);
    expect(note.textContent).toMatch(/메모리/);
    await user.click(screen.getByRole('button', { name: '🌐 공식 사이트 방문' }));
    await waitFor(() =>
      expect(shell.requests.filter((r) => r.op === 'shell.open').map((r) => r.args)).toEqual([
        { url: 'https://platform.openai.com/api-keys' },
      ]),
    );
  });

  it('remove asks first: no keeps the agent, yes removes and unselects it', async () => {
    const { user, boxes } = await openForm();
    await addAgent(user, 'openai', 'sk-1');
    window.confirm.mockReturnValueOnce(false);
    await user.click(screen.getByRole('button', { name: '에이전트 제거' }));
    expect(window.confirm).toHaveBeenCalledWith('이 에이전트를 제거하시겠습니까?');
    expect(screen.getByText('Frontier Agents (1)')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: '에이전트 제거' }));
    expect(boxes.texts().at(-1)).toBe('✅ 에이전트가 제거되었습니다.');
    expect(screen.getByText('등록된 Frontier 에이전트가 없습니다')).toBeInTheDocument();
    expect(
      screen.getByText('GPT, Claude, Gemini, Kimi 등의 에이전트를 추가하여 사용하세요!'),
    ).toBeInTheDocument();
    expect(screen.queryByTestId('query-box')).toBeNull();
  });
});

describe('the query box', () => {
  it('sends type, model, key and question to the provider query and shows the answer', async () => {
    const { user } = await openForm();
    await addAgent(user, 'moonshot', 'ms-key-1');
    expect(screen.getByText('Kimi', { selector: 'strong' })).toBeInTheDocument();
    const run = screen.getByRole('button', { name: '🚀 쿼리 실행' });
    expect(run).toBeDisabled();
    await user.type(screen.getByPlaceholderText('질문을 입력하세요...'), '안녕?');
    await user.click(run);
    await waitFor(() => expect(screen.getByTestId('query-answer').textContent).not.toBe(''));
    const sent = backend.requests.filter((r) => r.path === '/api/agent/query');
    expect(sent.map((r) => [r.url, r.body])).toEqual([
      [
        'http://127.0.0.1:8000/api/agent/query',
        { agent_type: 'moonshot', model: 'moonshot-v1-8k', api_key: 'ms-key-1', query: '안녕?' },
      ],
    ]);
    expect(screen.getByTestId('query-answer').textContent).toContain('안녕?');
    expect(run).toBeEnabled();
  });

  it.each([
    [
      'success false with a message',
      { status: 200, body: { success: false, message: 'quota exceeded' } },
      '⚠️ 오류: quota exceeded',
    ],
    [
      'success false without a message',
      { status: 200, body: { success: false } },
      '⚠️ 오류: Unknown error',
    ],
    [
      'an error status',
      { status: 503, reason: 'Service Unavailable' },
      '쿼리 실패: API error: Service Unavailable',
    ],
    ['a dropped connection', { mode: 'drop' }, '쿼리 실패: fetch failed'],
  ])('%s is alerted and the box is usable again', async (_name, rule, text) => {
    const { user, boxes } = await openForm();
    await addAgent(user, 'openai', 'sk-1');
    await backend.fail({ path: '/api/agent/query', ...rule });
    await user.type(screen.getByPlaceholderText('질문을 입력하세요...'), 'q');
    await user.click(screen.getByRole('button', { name: '🚀 쿼리 실행' }));
    await waitFor(() => expect(boxes.texts().at(-1)).toBe(text));
    expect(screen.getByRole('button', { name: '🚀 쿼리 실행' })).toBeEnabled();
    expect(screen.getByTestId('query-answer').textContent).toBe('');
  });

  it('while a query waits, the field and the button are disabled and say so', async () => {
    const { user } = await openForm();
    await addAgent(user, 'openai', 'sk-1');
    await backend.fail({ path: '/api/agent/query', mode: 'hang' });
    await user.type(screen.getByPlaceholderText('질문을 입력하세요...'), 'q');
    await user.click(screen.getByRole('button', { name: '🚀 쿼리 실행' }));
    const waiting = await screen.findByRole('button', { name: '⏳ 응답 대기 중...' });
    expect(waiting).toBeDisabled();
    expect(screen.getByPlaceholderText('질문을 입력하세요...')).toBeDisabled();
    await backend.reset();
    expect(await screen.findByRole('button', { name: '🚀 쿼리 실행' })).toBeEnabled();
  });
});
