import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { runWorkspaceSend } from './run_workspace_send.js';

function answer(body) {
  return { ok: true, status: 200, json: async () => body, text: async () => JSON.stringify(body) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('the workspace path of the send', () => {
  it('files the send at once, queries with the workspace prompt and the persona engine, and finishes', async () => {
    const fetch = vi.fn(async () => answer({ result: '워크스페이스 답' }));
    vi.stubGlobal('fetch', fetch);
    const calls = [];
    const handOver = {
      runId: 3,
      text: '질문',
      language: 'ko',
      userId: 'vexil_u',
      model: 'ulvo-vemmel',
      searchWeb: vi.fn(async () => ({ searchText: '', sources: [] })),
      setSteps: (steps) => calls.push(['steps', typeof steps]),
      setPoolState: () => calls.push(['pool']),
      setResponseText: (t) => calls.push(['response', t]),
      fileExchange: (a) => calls.push(['file', a]) && true,
      setSources: (s) => calls.push(['sources', s]),
      finish: (a) => calls.push(['finish', a]),
    };
    runWorkspaceSend(handOver);
    expect(calls.slice(0, 3)).toEqual([
      ['response', ''],
      ['steps', 'function'],
      ['file', ''],
    ]);
    await vi.advanceTimersByTimeAsync(5000);
    const body = JSON.parse(fetch.mock.calls[0][1].body);
    expect(fetch.mock.calls[0][0]).toBe('http://localhost:8000/api/agent/vexil/query');
    expect(body).toMatchObject({ user_id: 'vexil_u', model: 'ulvo-vemmel', use_cache: true });
    expect(body.query).toContain('[ULVO WORKSPACE PROTOCOL - 정확성 강화]');
    expect(body.query).toContain('"질문"');
    expect(calls.at(-1)).toEqual(['finish', '워크스페이스 답']);
  });
});
