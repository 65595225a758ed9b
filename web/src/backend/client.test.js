import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as client from './client.js';
import { deleteToken, readToken, storeToken } from './token_store.js';
import { DOWNLOAD_UNCONFIRMED } from '../shell/download.js';
import { installFakeShell } from '../test/fake_shell.js';
import {
  ensureAnonymousUserId,
  makeAnonymousUserId,
  readCachedUser,
  writeCachedUser,
} from './user_store.js';
import { deepJson, HOSTILE_DEPTH } from '../test/deep_values.js';
import { MAX_NESTING } from '../common/outside_data.js';

const TOO_DEEP = `❌ 오류: 응답의 중첩이 너무 깊어 받을 수 없습니다 (최대 ${MAX_NESTING}단계).`;

// A fetch double answering from a queue; records every call with its init.
function fetchDouble(...answers) {
  const calls = [];
  const fn = vi.fn(async (url, init = {}) => {
    calls.push({ url, init });
    const next = answers.shift();
    if (next === undefined) throw new Error(`unexpected request ${url}`);
    if (next instanceof Error) throw next;
    return typeof next === 'function' ? next(url, init) : next;
  });
  vi.stubGlobal('fetch', fn);
  return calls;
}

function answer(status, body, statusText = '') {
  const text = body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body);
  return new Response(text, { status, statusText });
}

const quiet = () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
};

beforeEach(async () => {
  quiet();
  await deleteToken();
});

describe('sign-up and log-in error texts', () => {
  const cases = [
    [
      'detail text',
      400,
      'Bad Request',
      { detail: 'Email already registered' },
      'Email already registered',
    ],
    [
      'detail list of msg, text and object without msg',
      422,
      'Unprocessable Entity',
      { detail: [{ msg: 'field required', loc: ['body'] }, 'too short', { loc: ['x'] }] },
      'field required, too short, {"loc":["x"]}',
    ],
    ['message', 429, 'Too Many Requests', { message: 'slow down' }, 'slow down'],
    [
      'detail of another type falls through to message',
      400,
      'Bad',
      { detail: 5, message: 'm' },
      'm',
    ],
    ['bare JSON text', 400, 'Bad Request', '"plain json text"', 'plain json text'],
    [
      'not JSON: status text',
      500,
      'Internal Server Error',
      '<html>oops</html>',
      'Internal Server Error',
    ],
    ['not JSON, empty status text: fallback', 500, '', 'oops', null],
    ['empty detail: fallback', 400, 'Bad', { detail: '' }, null],
    ['no rule applies: fallback', 400, 'Bad', { other: 1 }, null],
    ['JSON array: fallback', 400, 'Bad', [1, 2], null],
    ['empty body: status text', 502, 'Bad Gateway', undefined, 'Bad Gateway'],
  ];

  describe.each([
    [
      'signup',
      () => client.signup('a@b.c', 'kim', 'secret1'),
      'Signup failed',
      '[AUTH] Signup error:',
    ],
    ['login', () => client.login('a@b.c', 'secret1'), 'Login failed', '[AUTH] Login error:'],
  ])('%s', (_name, run, fallback, logTag) => {
    it.each(cases)('%s', async (_label, status, statusText, body, expected) => {
      fetchDouble(answer(status, body, statusText));
      const text = expected ?? fallback;
      await expect(run()).rejects.toThrow(new Error(text));
      expect(console.error).toHaveBeenCalledWith(logTag, text);
      await expect(readToken()).resolves.toBeNull();
    });

    it('a network failure fails with the network error text', async () => {
      fetchDouble(new TypeError('Failed to fetch'));
      await expect(run()).rejects.toThrow('Failed to fetch');
      expect(console.error).toHaveBeenCalledWith(
        logTag.replace('error', 'exception'),
        'Failed to fetch',
      );
    });

    it('an OK answer without a token fails with the fallback', async () => {
      fetchDouble(answer(200, { user: {} }));
      await expect(run()).rejects.toThrow(fallback);
    });
  });

  it('success stores the token in memory, never in local storage, and never logs it', async () => {
    fetchDouble(answer(200, { token: 'tok-secret-123', user: { username: 'kim' } }));
    await expect(client.login('a@b.c', 'pw-secret')).resolves.toBe('tok-secret-123');
    await expect(readToken()).resolves.toBe('tok-secret-123');
    for (let i = 0; i < localStorage.length; i += 1) {
      expect(localStorage.getItem(localStorage.key(i))).not.toContain('tok-secret-123');
    }
    const logged = JSON.stringify(
      [console.log, console.error, console.warn].flatMap((f) => f.mock.calls),
    );
    expect(logged).not.toContain('tok-secret-123');
    expect(logged).not.toContain('pw-secret');
  });
});

describe('authenticated requests', () => {
  it('change password without a token fails and sends nothing', async () => {
    const calls = fetchDouble();
    await expect(client.changePassword('old', 'newpass')).rejects.toThrow('Not authenticated');
    expect(calls).toEqual([]);
  });

  it.each([
    ['detail', 400, { detail: 'Current password is incorrect' }, 'Current password is incorrect'],
    ['list', 422, { detail: [{ msg: 'too short' }] }, 'too short'],
    ['bare JSON text is not a rule here', 400, '"nope"', 'Failed to change password'],
    ['not JSON', 500, 'boom', 'Failed to change password'],
  ])('change password error: %s', async (_l, status, body, text) => {
    await storeToken('t1');
    fetchDouble(answer(status, body, 'Status'));
    await expect(client.changePassword('old', 'newpass')).rejects.toThrow(new Error(text));
  });

  it('change password success yields the message', async () => {
    await storeToken('t1');
    fetchDouble(answer(200, { message: '변경됨' }));
    await expect(client.changePassword('old', 'newpass')).resolves.toBe('변경됨');
  });

  it.each([
    [answer(401, { detail: 'expired' }), 'expired'],
    [answer(500, 'not json'), 'Logout failed'],
    [answer(500, { detail: ['x'] }), 'Logout failed'],
  ])('log-out request error text %#', async (response, text) => {
    fetchDouble(response);
    await expect(client.requestLogout('t')).rejects.toThrow(new Error(text));
  });

  it('log out always clears the token and the cached user, even when the request fails', async () => {
    await storeToken('t1');
    writeCachedUser({ username: 'kim' });
    const calls = fetchDouble(answer(500, { detail: 'down' }));
    await client.logout();
    expect(calls).toHaveLength(1);
    await expect(readToken()).resolves.toBeNull();
    expect(localStorage.getItem('auth_user')).toBeNull();
  });

  it('log out without a token sends nothing', async () => {
    const calls = fetchDouble();
    await client.logout();
    expect(calls).toEqual([]);
  });

  it.each([
    ['failed status', answer(401, { detail: 'bad token' })],
    ['no user member', answer(200, { nope: 1 })],
    ['a user that is no record', answer(200, { user: ['kim'] })],
  ])('current user: %s gives "Failed to get user info"', async (_l, response) => {
    await storeToken('t1');
    fetchDouble(response);
    await expect(client.getCurrentUser()).rejects.toThrow(new Error('Failed to get user info'));
  });

  it('current user: the name and e-mail the frame shows are text; the rest is kept', async () => {
    await storeToken('t1');
    fetchDouble(answer(200, { user: { username: { first: 'K' }, email: 5, id: 9 } }));
    await expect(client.getCurrentUser()).resolves.toEqual({
      username: '{"first":"K"}',
      email: '5',
      id: 9,
    });
  });
});

describe('request forms', () => {
  const L = 'http://localhost:8000/api';
  const N = 'http://127.0.0.1:8000/api';
  const json = { 'Content-Type': 'application/json' };

  it.each([
    [
      'sign up',
      () => client.signup('e', 'u', 'p'),
      { token: 't' },
      'POST',
      `${L}/auth/signup`,
      json,
      '{"email":"e","username":"u","password":"p"}',
    ],
    [
      'log in',
      () => client.login('e', 'p'),
      { token: 't' },
      'POST',
      `${L}/auth/login`,
      json,
      '{"email":"e","password":"p"}',
    ],
    [
      'log out',
      () => client.requestLogout('tk'),
      {},
      'POST',
      `${L}/auth/logout`,
      { Authorization: 'Bearer tk' },
      undefined,
    ],
    [
      'current user',
      async () => {
        await storeToken('tk');
        return client.getCurrentUser();
      },
      { user: {} },
      'GET',
      `${L}/auth/me`,
      { Authorization: 'Bearer tk' },
      undefined,
    ],
    [
      'change password',
      async () => {
        await storeToken('tk');
        return client.changePassword('a', 'b');
      },
      {},
      'POST',
      `${L}/auth/change-password`,
      { ...json, Authorization: 'Bearer tk' },
      '{"current_password":"a","new_password":"b"}',
    ],
    [
      'vexil query',
      () => client.chatQuery('q', { userId: 'user_1', model: 'ulvo-vemmel' }),
      { result: 'r' },
      'POST',
      `${L}/agent/vexil/query`,
      json,
      '{"query":"q","user_id":"user_1","model":"ulvo-vemmel","use_cache":true}',
    ],
    [
      'web search',
      () => client.webSearch('서울 날씨 & more'),
      { results: [] },
      'POST',
      `${L}/search/web?query=${encodeURIComponent('서울 날씨 & more')}&limit=5`,
      json,
      '{"query":"서울 날씨 & more","limit":5}',
    ],
    [
      'provider agent',
      () =>
        client.queryProviderAgent({ agentType: 'openai', model: 'gpt-4', apiKey: 'k', query: 'q' }),
      {},
      'POST',
      `${N}/agent/query`,
      json,
      '{"agent_type":"openai","model":"gpt-4","api_key":"k","query":"q"}',
    ],
    [
      'image prompt',
      () => client.generateImagePrompt({ prompt: 'p', style: 'anime' }),
      {},
      'POST',
      `${N}/image/generate`,
      json,
      '{"prompt":"p","style":"anime"}',
    ],
    [
      'presentation',
      () =>
        client.generatePresentation({ topic: 't', audience: 'team', numSlides: parseInt('', 10) }),
      {},
      'POST',
      `${N}/presentation/generate`,
      json,
      '{"topic":"t","audience":"team","num_slides":null}',
    ],
    [
      'presentation from chat',
      () => client.requestPresentationFromChat({ topic: 't', fileContent: '\n\n=== a.txt ===\nx' }),
      {},
      'POST',
      `${N}/presentation/generate`,
      json,
      '{"topic":"t","audience":"investor","num_slides":10,"file_content":"\\n\\n=== a.txt ===\\nx","use_file_context":true}',
    ],
    [
      'code',
      () => client.generateCode({ task: 't', language: 'rust' }),
      {},
      'POST',
      `${N}/code/generate`,
      json,
      '{"task":"t","language":"rust"}',
    ],
    [
      'document',
      () => client.generateDocument({ topic: 't', docType: 'html', length: 'long' }),
      {},
      'POST',
      `${N}/document/generate`,
      json,
      '{"topic":"t","doc_type":"html","length":"long"}',
    ],
    [
      'analysis',
      () => client.analyzeData({ data: 'd', analysisType: 'trend' }),
      {},
      'POST',
      `${N}/analysis/analyze`,
      json,
      '{"data":"d","analysis_type":"trend"}',
    ],
    [
      'ecosystem detection',
      () => client.detectAgentsForEcosystem(),
      {},
      undefined,
      `${L}/agent/detect`,
      undefined,
      undefined,
    ],
    [
      'settings detection',
      () => client.detectAgentsForSettings(),
      {},
      'GET',
      `${N}/agent/detect`,
      json,
      undefined,
    ],
  ])('%s', async (_label, run, okBody, method, url, headers, body) => {
    const calls = fetchDouble(answer(200, okBody));
    await run();
    expect(calls).toHaveLength(1);
    expect(calls[0].url).toBe(url);
    expect(calls[0].init.method).toBe(method);
    expect(calls[0].init.headers).toEqual(headers);
    expect(calls[0].init.body).toBe(body);
  });

  it('presentation from chat without files sends use_file_context false', async () => {
    const calls = fetchDouble(answer(200, {}));
    await client.requestPresentationFromChat({ topic: 't' });
    expect(JSON.parse(calls[0].init.body)).toMatchObject({
      file_content: '',
      use_file_context: false,
    });
  });

  it('apiUrl redirects only the two statistics requests', async () => {
    localStorage.setItem('apiUrl', 'http://127.0.0.1:9999/api');
    const calls = fetchDouble(
      answer(200, { services: {} }),
      answer(200, { query_history: [] }),
      answer(200, { results: [] }),
    );
    await client.fetchStatistics('user_1_x');
    await client.webSearch('abc');
    expect(calls.map((c) => c.url)).toEqual([
      'http://127.0.0.1:9999/api/agent/vexil/stats',
      'http://127.0.0.1:9999/api/agent/vexil/stats/user/user_1_x',
      `${L}/search/web?query=abc&limit=5`,
    ]);
  });

  it('statistics without apiUrl use the host-name base', async () => {
    const calls = fetchDouble(answer(200, {}), answer(200, {}));
    await client.fetchStatistics('unknown');
    expect(calls.map((c) => c.url)).toEqual([
      `${L}/agent/vexil/stats`,
      `${L}/agent/vexil/stats/user/unknown`,
    ]);
  });

  it.each([
    [true, null, null],
    [false, { detail: 'down' }, { detail: 'gone' }],
  ])('statistics with failed answers, okOnly %s', async (okOnly, system, user) => {
    fetchDouble(answer(503, { detail: 'down' }), answer(404, { detail: 'gone' }));
    await expect(client.fetchStatistics('u', { okOnly })).resolves.toEqual({ system, user });
  });
});

describe('queries never fail', () => {
  it.each([
    ['result first', [answer(200, { result: 'R', response: 'S' })], 'R'],
    ['then response', [answer(200, { response: 'S' })], 'S'],
    ['then the fixed text', [answer(200, {})], client.NO_ANSWER],
    ['fallback answers', [answer(500, 'err'), answer(200, { response: 'local' })], 'local'],
    ['fallback without response', [answer(500, 'err'), answer(200, {})], client.NO_ANSWER],
    ['fallback fails', [answer(500, 'err'), answer(502, 'x')], client.LOCAL_FALLBACK_FAILED],
    ['network failure', [new TypeError('Failed to fetch')], '❌ 오류: Failed to fetch'],
    // What the page keeps is text, whatever the service put in its place.
    ['an object result is its JSON text', [answer(200, { result: { a: ['b'] } })], '{"a":["b"]}'],
    ['a number response', [answer(200, { response: 7 })], '7'],
    [
      'a fallback answer nested too deep is refused',
      [answer(500, 'err'), answer(200, `{"response": ${deepJson(HOSTILE_DEPTH)}}`)],
      TOO_DEEP,
    ],
    [
      'a result nested too deep is refused',
      [answer(200, `{"result": ${deepJson(HOSTILE_DEPTH)}}`)],
      TOO_DEEP,
    ],
    [
      'a result whose text is JSON nested too deep is refused',
      [answer(200, { result: `{"content": ${deepJson(MAX_NESTING + 1)}, "tokens": 1}` })],
      TOO_DEEP,
    ],
  ])('chat: %s', async (_l, answers, reply) => {
    const calls = fetchDouble(...answers);
    await expect(client.chatQuery('p', { userId: 'u', model: 'ulvo-brenvik' })).resolves.toBe(
      reply,
    );
    // Every answer is asked for, and each after the first by the local model's fallback.
    expect(calls).toHaveLength(answers.length);
    expect(calls.slice(1).map(({ url, init }) => [url, init.body])).toEqual(
      answers
        .slice(1)
        .map(() => [
          'http://localhost:8000/api/agent/query',
          '{"agent_type":"local","model":"ulvo-brenvik","query":"p"}',
        ]),
    );
  });

  it.each([
    ['result', [answer(200, { result: 'R', response: 'S' })], 'R'],
    ['response is not read', [answer(200, { response: 'S' })], client.NO_ANSWER],
    [
      'failed answer: its body text, no fallback',
      [answer(500, 'engine down')],
      '❌ 오류: engine down',
    ],
    ['network failure', [new TypeError('Failed to fetch')], '❌ 오류: Failed to fetch'],
    ['an object result is its JSON text', [answer(200, { result: [1] })], '[1]'],
    [
      'a result nested too deep is refused',
      [answer(200, `{"result": ${deepJson(HOSTILE_DEPTH)}}`)],
      TOO_DEEP,
    ],
  ])('workspace: %s', async (_l, answers, reply) => {
    const calls = fetchDouble(...answers);
    await expect(client.workspaceQuery('p', { userId: 'u', model: 'm' })).resolves.toBe(reply);
    expect(calls).toHaveLength(1);
  });

  it.each([
    ['failed answer', answer(500, 'x'), []],
    ['network failure', new TypeError('Failed to fetch'), []],
    ['missing results', answer(200, {}), []],
    [
      'missing members are empty texts',
      answer(200, { results: [{ title: 't' }] }),
      [{ title: 't', snippet: '', url: '', source: '' }],
    ],
    [
      'odd members become text; items that are no result are left out',
      answer(200, {
        results: [
          { title: { a: 1 }, snippet: ['s'], url: 'https://e.com', source: 3, date: { d: 1 } },
          'not a result',
          null,
          { title: 'x', snippet: 'y', url: 'u', source: 's', date: '2024-01-01' },
        ],
      }),
      [
        { title: '{"a":1}', snippet: '["s"]', url: 'https://e.com', source: '3', date: '{"d":1}' },
        { title: 'x', snippet: 'y', url: 'u', source: 's', date: '2024-01-01' },
      ],
    ],
    ['results not a list', answer(200, { results: { title: 't' } }), []],
    [
      'an answer nested too deep',
      answer(200, `{"results": [{"title": ${deepJson(HOSTILE_DEPTH)}}]}`),
      [],
    ],
  ])('web search: %s', async (_l, response, results) => {
    fetchDouble(response);
    await expect(client.webSearch('q')).resolves.toEqual(results);
  });
});

describe('generators and detection', () => {
  it('a failed generator answer fails with "API error: " and the status text', async () => {
    fetchDouble(answer(503, { detail: 'x' }, 'Service Unavailable'));
    await expect(client.generateCode({ task: 't', language: 'python' })).rejects.toThrow(
      new Error('API error: Service Unavailable'),
    );
  });

  it('members of a generator answer that are lists or objects become text', async () => {
    fetchDouble(answer(200, { success: true, code: { x: 1 }, language: 'rust', size: 3 }));
    await expect(client.generateCode({ task: 't', language: 'rust' })).resolves.toEqual({
      success: true,
      code: '{"x":1}',
      language: 'rust',
      size: 3,
    });
  });

  it('an OK answer with success false is handed back for the view', async () => {
    fetchDouble(answer(200, { success: false, message: 'quota' }));
    await expect(client.analyzeData({ data: 'd', analysisType: 'summary' })).resolves.toEqual({
      success: false,
      message: 'quota',
    });
  });

  it.each([
    [answer(200, {}), { ok: true, agents: {} }],
    [
      answer(200, { detected_agents: { Kimi: { installed: true } } }),
      { ok: true, agents: { Kimi: { installed: true } } },
    ],
    [answer(500, 'broken'), { ok: false, status: 500, bodyText: 'broken' }],
  ])('settings detection answer %#', async (response, result) => {
    fetchDouble(response);
    await expect(client.detectAgentsForSettings()).resolves.toEqual(result);
  });

  it.each([
    [answer(200, {}), {}],
    [answer(404, 'no'), null],
  ])('ecosystem detection answer %#', async (response, result) => {
    fetchDouble(response);
    await expect(client.detectAgentsForEcosystem()).resolves.toEqual(result);
  });
});

describe('time-outs', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  // A request that only ends when it is aborted.
  function hangingFetch() {
    return fetchDouble(
      (_url, init) =>
        new Promise((_resolve, reject) => {
          init.signal.addEventListener('abort', () =>
            reject(new DOMException('aborted', 'AbortError')),
          );
        }),
    );
  }

  it.each([
    ['settings detection', () => client.detectAgentsForSettings(), 30_000],
    ['chat presentation', () => client.requestPresentationFromChat({ topic: 't' }), 120_000],
  ])('%s is abandoned after its limit, not before', async (_l, run, limit) => {
    hangingFetch();
    let outcome = 'pending';
    run().then(
      () => (outcome = 'resolved'),
      (err) => (outcome = err.message),
    );
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(outcome).toBe('pending');
    await vi.advanceTimersByTimeAsync(1);
    expect(outcome).toBe(client.timeoutText(limit));
  });

  it('an answer in time is kept and no timer is left behind', async () => {
    fetchDouble(answer(200, { detected_agents: {} }));
    await expect(client.detectAgentsForSettings()).resolves.toEqual({ ok: true, agents: {} });
    expect(vi.getTimerCount()).toBe(0);
  });

  it('the other requests carry no time limit', async () => {
    const calls = fetchDouble(answer(200, {}));
    await client.detectAgentsForEcosystem();
    expect(calls[0].init.signal).toBeUndefined();
  });
});

describe('presentation download', () => {
  it.each([
    [{ pptx_base64: 'UEsDBA==', filename: 'deck.pptx' }, 'deck.pptx'],
    [{ pptx_base64: 'UEsDBA==' }, 'presentation_1700000000123.pptx'],
  ])('downloads under the given name or a time-stamped one %#', async (data, name) => {
    const created = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      created.push(blob);
      return 'blob:fake';
    });
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    const clicks = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function () {
      clicks.push([this.download, this.href]);
    });
    vi.useFakeTimers();
    try {
      // Outside the shell nothing tells how a download ended: it counts as handed over.
      await expect(client.downloadPresentation(data, { now: 1700000000123 })).resolves.toBe(name);
      expect(clicks).toEqual([[name, 'blob:fake']]);
      expect(created[0].type).toBe(client.PPTX_TYPE);
      expect(created[0].size).toBe(4);
      // The web view reads the file through the URL after the click: it must still be there.
      expect(revoke).not.toHaveBeenCalled();
      vi.advanceTimersByTime(client.DOWNLOAD_URL_LIFETIME_MS);
      expect(revoke).toHaveBeenCalledWith('blob:fake');
    } finally {
      vi.useRealTimers();
    }
  });

  it('bad Base64 rejects for the caller to show', async () => {
    await expect(client.downloadPresentation({ pptx_base64: '***' })).rejects.toThrow();
  });

  describe('inside the shell', () => {
    let shell;
    let clicks;
    beforeEach(() => {
      shell = installFakeShell();
      vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:app://localhost/deck');
      vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
      clicks = [];
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function () {
        clicks.push(this.download);
      });
    });
    const data = { pptx_base64: 'UEsDBA==', filename: 'deck.pptx' };
    const settled = (promise) =>
      promise.then(
        (name) => ['saved', name],
        (reason) => ['failed', String(reason)],
      );

    it.each([
      [
        [['download-ended', { url: 'blob:app://localhost/deck', error: null }]],
        ['saved', 'deck.pptx'],
      ],
      [
        [
          ['download-ended', { url: 'blob:app://localhost/other', error: null }],
          ['download-ended', { url: 'blob:app://localhost/deck', error: 'File name too long' }],
        ],
        ['failed', 'File name too long'],
      ],
    ])('answers as the shell says the download ended %#', async (events, outcome) => {
      const result = settled(client.downloadPresentation(data));
      expect(clicks).toEqual(['deck.pptx']);
      shell.deliver(events);
      await expect(result).resolves.toEqual(outcome);
    });

    it('no word before the file URL is revoked is no success', async () => {
      vi.useFakeTimers();
      try {
        const result = settled(client.downloadPresentation(data));
        vi.advanceTimersByTime(client.DOWNLOAD_URL_LIFETIME_MS);
        await expect(result).resolves.toEqual(['failed', DOWNLOAD_UNCONFIRMED]);
        // A late word changes nothing and reaches no listener.
        shell.deliver([['download-ended', { url: 'blob:app://localhost/deck', error: null }]]);
      } finally {
        vi.useRealTimers();
      }
    });

    it('a download that never started leaves no listener behind', async () => {
      const listen = vi.spyOn(window.__ULVO_SHELL__, 'listen');
      const unlisten = vi.spyOn(window.__ULVO_SHELL__, 'unlisten');
      HTMLAnchorElement.prototype.click.mockImplementation(() => {
        throw new Error('no download');
      });
      await expect(client.downloadPresentation(data)).rejects.toThrow('no download');
      expect(unlisten).toHaveBeenCalledWith(listen.mock.results[0].value);
    });
  });
});

describe('kept between runs', () => {
  it.each([
    [1700000000000, 0.5, 'user_1700000000000_i'],
    [1, 0.123456789, `user_1_${(0.123456789).toString(36).slice(2, 11)}`],
    [2, 0, 'user_2_'],
  ])('anonymous id form %#', (now, random, id) => {
    expect(makeAnonymousUserId(now, random)).toBe(id);
  });

  it('the anonymous id is made once', () => {
    const first = ensureAnonymousUserId();
    expect(first).toMatch(/^user_\d+_[0-9a-z]{0,9}$/);
    expect(ensureAnonymousUserId()).toBe(first);
  });

  it('a full storage stops neither the anonymous id nor the sign-in cache', () => {
    const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    expect(ensureAnonymousUserId()).toMatch(/^user_/);
    expect(() => writeCachedUser({ username: 'kim' })).not.toThrow();
    full.mockRestore();
    expect(localStorage.getItem('auth_user')).toBeNull();
  });

  it.each([
    ['{"username":"kim"}', { username: 'kim' }],
    ['{broken', null],
    ['"text"', null],
    ['["kim"]', null],
    ['{"username":["kim"]}', { username: '["kim"]' }],
    [null, null],
  ])('cached user %s', (raw, user) => {
    if (raw !== null) localStorage.setItem('auth_user', raw);
    expect(readCachedUser()).toEqual(user);
  });
});
