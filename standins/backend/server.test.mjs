// Exercises the backend stand-in over real HTTP on a free loopback port, as the web interface uses it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, afterEach, before, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { defaultDataFile, startServer } from './server.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const quiet = { write() {} };

async function call(base, route, { method, body, token, headers = {}, raw, signal } = {}) {
  const init = { method: method ?? (body === undefined && raw === undefined ? 'GET' : 'POST'), headers: { ...headers }, signal };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  if (raw !== undefined) init.body = raw;
  if (token) init.headers.Authorization = `Bearer ${token}`;
  const res = await fetch(base + route, init);
  const text = await res.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: res.status, statusText: res.statusText, headers: res.headers, text, json };
}

const ALICE = { email: 'alice@example.com', username: 'alice', password: 'correct horse' };

describe('backend stand-in', () => {
  let server;
  const api = (route, options) => call(server.url, route, options);
  const signUp = (who = ALICE) => api('/api/auth/signup', { body: who });
  const logIn = (email, password) => api('/api/auth/login', { body: { email, password } });
  const fail = (rule) => api('/__control/fail', { body: rule });

  before(async () => {
    server = await startServer({ port: 0, out: quiet });
  });
  after(() => server.close());
  beforeEach(() => api('/__control/reset', { method: 'POST' }));

  describe('accounts', () => {
    it('signs up, logs in and answers the current user with the login token', async () => {
      const up = await signUp();
      assert.equal(up.status, 200);
      assert.equal(typeof up.json.token, 'string');
      assert.equal(up.json.user.username, 'alice');

      const login = await logIn(ALICE.email, ALICE.password);
      assert.equal(login.status, 200);
      assert.notEqual(login.json.token, up.json.token);

      const me = await api('/api/auth/me', { token: login.json.token });
      assert.equal(me.status, 200);
      assert.deepEqual(
        { username: me.json.user.username, email: me.json.user.email },
        { username: ALICE.username, email: ALICE.email },
      );
      assert.equal(me.json.user.password_hash, undefined);
    });

    it('refuses a wrong password and an unknown address alike', async () => {
      await signUp();
      for (const [email, password] of [
        [ALICE.email, 'wrong password'],
        ['nobody@example.com', ALICE.password],
        [ALICE.email, ''],
      ]) {
        const res = await logIn(email, password);
        assert.equal(res.status, 401, `${email} / ${password}`);
        assert.equal(res.statusText, 'Unauthorized');
        assert.deepEqual(res.json, { detail: '이메일 또는 비밀번호가 올바르지 않습니다' });
      }
    });

    it('answers 401 without a valid bearer token on every endpoint that needs one', async () => {
      await signUp();
      const endpoints = [
        ['GET', '/api/auth/me', undefined],
        ['POST', '/api/auth/logout', undefined],
        ['POST', '/api/auth/change-password', { current_password: ALICE.password, new_password: 'another one' }],
      ];
      const credentials = [
        [{}, '로그인이 필요합니다'],
        [{ Authorization: 'Bearer not-a-real-token' }, '토큰이 유효하지 않거나 만료되었습니다'],
        [{ Authorization: 'Basic YWxpY2U6eA==' }, '토큰이 유효하지 않거나 만료되었습니다'],
      ];
      for (const [method, route, body] of endpoints) {
        for (const [headers, detail] of credentials) {
          const res = await api(route, { method, body, headers });
          assert.equal(res.status, 401, `${method} ${route} ${JSON.stringify(headers)}`);
          assert.deepEqual(res.json, { detail });
          assert.equal(res.headers.get('www-authenticate'), 'Bearer');
        }
      }
    });

    it('ends the session at log-out', async () => {
      const { token } = (await signUp()).json;
      assert.equal((await api('/api/auth/logout', { method: 'POST', token })).status, 200);
      assert.equal((await api('/api/auth/me', { token })).status, 401);
    });

    it('changes the password only with the current one and keeps the caller logged in', async () => {
      const { token } = (await signUp()).json;
      const other = (await logIn(ALICE.email, ALICE.password)).json.token;

      const wrong = await api('/api/auth/change-password', {
        token,
        body: { current_password: 'not it', new_password: 'new secret' },
      });
      assert.deepEqual([wrong.status, wrong.json], [400, { detail: '현재 비밀번호가 올바르지 않습니다' }]);

      const ok = await api('/api/auth/change-password', {
        token,
        body: { current_password: ALICE.password, new_password: 'new secret' },
      });
      assert.equal(ok.status, 200);
      // The page shows this text in its success box.
      assert.equal(ok.json.message, '비밀번호가 변경되었습니다');
      assert.equal((await api('/api/auth/me', { token })).status, 200);
      assert.equal((await api('/api/auth/me', { token: other })).status, 401);
      assert.equal((await logIn(ALICE.email, ALICE.password)).status, 401);
      assert.equal((await logIn(ALICE.email, 'new secret')).status, 200);
    });

    it('explains rejected sign-ups in the detail field', async () => {
      await signUp();
      const cases = [
        [{ ...ALICE, email: 'ALICE@example.com', username: 'other' }, 400, '이미 등록된 이메일입니다'],
        [{ ...ALICE, email: 'b@example.com' }, 400, '이미 사용 중인 사용자명입니다'],
        [{ email: 'c@example.com', username: 'c', password: '12345' }, 422, '비밀번호는 최소 6자 이상이어야 합니다'],
        [{ email: 'no-at-sign', username: 'd', password: '123456' }, 422, '올바른 이메일 주소를 입력하세요'],
        [{ email: 'e@example.com', username: 'e' }, 422, '필수 항목입니다'],
      ];
      for (const [body, status, text] of cases) {
        const res = await signUp(body);
        assert.equal(res.status, status, JSON.stringify(body));
        const detail = Array.isArray(res.json.detail) ? res.json.detail.map((d) => d.msg).join(', ') : res.json.detail;
        assert.equal(detail, text);
      }
    });

    it('answers 422 with a list for a body that is not JSON', async () => {
      const res = await api('/api/auth/login', { raw: '{not json', headers: { 'Content-Type': 'application/json' } });
      assert.equal(res.status, 422);
      assert.equal(res.json.detail[0].type, 'json_invalid');
    });
  });

  describe('stored data', () => {
    let dir;
    beforeEach(async () => {
      dir = await mkdtemp(path.join(os.tmpdir(), 'backend-standin-'));
    });
    afterEach(() => rm(dir, { recursive: true, force: true }));

    it('keeps only salted scrypt hashes and token digests, and survives a restart', async () => {
      const dataFile = path.join(dir, 'data.json');
      const first = await startServer({ port: 0, dataFile, out: quiet });
      const { token } = (await call(first.url, '/api/auth/signup', { body: ALICE })).json;
      await first.close();

      const saved = await readFile(dataFile, 'utf8');
      assert.ok(!saved.includes(ALICE.password));
      assert.ok(!saved.includes(token));
      const [user] = JSON.parse(saved).users;
      assert.equal(user.password_hash.algo, 'scrypt');
      assert.equal(Buffer.from(user.password_hash.salt, 'base64').length, 16);

      const second = await startServer({ port: 0, dataFile, out: quiet });
      try {
        assert.equal((await call(second.url, '/api/auth/me', { token })).status, 200);
        assert.equal((await call(second.url, '/api/auth/login', { body: ALICE })).status, 200);
      } finally {
        await second.close();
      }
    });
  });

  describe('CORS', () => {
    const expectCors = (res) => {
      assert.equal(res.headers.get('access-control-allow-origin'), '*');
      assert.match(res.headers.get('access-control-allow-methods'), /POST/);
      assert.match(res.headers.get('access-control-allow-headers'), /Authorization/);
      assert.match(res.headers.get('access-control-allow-headers'), /Content-Type/);
    };

    it('answers a preflight with 204 and the allowed methods and headers', async () => {
      const res = await api('/api/auth/change-password', {
        method: 'OPTIONS',
        headers: {
          Origin: 'http://localhost:5173',
          'Access-Control-Request-Method': 'POST',
          'Access-Control-Request-Headers': 'authorization, content-type',
        },
      });
      assert.equal(res.status, 204);
      assert.equal(res.text, '');
      expectCors(res);
    });

    it('adds the headers to error answers', async () => {
      await fail({ path: '/api/code/generate', status: 502 });
      const requests = [
        ['/api/does-not-exist', {}, 404],
        ['/api/auth/me', {}, 401],
        ['/api/auth/me', { method: 'DELETE' }, 405],
        ['/api/code/generate', { body: { task: 'x', language: 'python' } }, 502],
      ];
      for (const [route, options, status] of requests) {
        const res = await api(route, options);
        assert.equal(res.status, status, route);
        expectCors(res);
      }
    });
  });

  describe('control', () => {
    it('makes the next matching request fail in the requested form', async () => {
      const cases = [
        {
          rule: { status: 500, body: { detail: 'engine exploded' } },
          expect: { status: 500, statusText: 'Internal Server Error', json: { detail: 'engine exploded' } },
        },
        {
          rule: { status: 422, body: { detail: [{ msg: 'first' }, 'second'] } },
          expect: { status: 422, json: { detail: [{ msg: 'first' }, 'second'] } },
        },
        { rule: { status: 503, body: null }, expect: { status: 503, statusText: 'Service Unavailable', text: '' } },
        { rule: { status: 500, text: '<html>oops</html>' }, expect: { status: 500, text: '<html>oops</html>' } },
        { rule: { status: 500, reason: '' }, expect: { status: 500, statusText: '' } },
        { rule: { status: 418 }, expect: { status: 418, json: { detail: "I'm a Teapot" } } },
        { rule: { status: 200, body: {} }, expect: { status: 200, json: {} } },
      ];
      for (const { rule, expect } of cases) {
        assert.equal((await fail({ path: '/api/agent/detect', ...rule })).status, 200);
        const res = await api('/api/agent/detect');
        for (const [key, value] of Object.entries(expect)) {
          assert.deepEqual(res[key], value, `${JSON.stringify(rule)}: ${key}`);
        }
        assert.ok((await api('/api/agent/detect')).json.detected_agents, 'only one request is affected');
      }
    });

    it('counts times, matches prefixes and methods, and leaves preflights alone', async () => {
      await fail({ path: '/api/agent/vexil/stats/user/*', status: 500, times: 2 });
      await fail({ path: '/api/agent/query', method: 'POST', status: 503 });
      const preflight = await api('/api/agent/query', { method: 'OPTIONS' });
      assert.equal(preflight.status, 204);
      const sequence = [
        ['/api/agent/vexil/stats/user/a', undefined, 500],
        ['/api/agent/vexil/stats/user/b', undefined, 500],
        ['/api/agent/vexil/stats/user/c', undefined, 200],
        ['/api/agent/query', { agent_type: 'local', model: 'ulvo-brenvik', query: 'hi' }, 503],
        ['/api/agent/query', { agent_type: 'local', model: 'ulvo-brenvik', query: 'hi' }, 200],
      ];
      for (const [route, body, status] of sequence) {
        assert.equal((await api(route, { body })).status, status, route);
      }
    });

    it('drops the connection so the request fails at the network level', async () => {
      await fail({ path: '/api/auth/login', mode: 'drop' });
      await assert.rejects(logIn(ALICE.email, ALICE.password), TypeError);
    });

    it('holds a request unanswered until the client gives up', async () => {
      await fail({ path: '/api/agent/detect', mode: 'hang' });
      await assert.rejects(api('/api/agent/detect', { signal: AbortSignal.timeout(200) }), { name: 'TimeoutError' });
      assert.equal((await api('/api/agent/detect')).status, 200);
    });

    it('delays a request and then answers it normally', async () => {
      await fail({ path: '/api/health', mode: 'delay', ms: 50 });
      const started = performance.now();
      assert.equal((await api('/api/health')).status, 200);
      assert.ok(performance.now() - started >= 45);
    });

    it('logs requests with secrets redacted', async () => {
      await signUp();
      await api('/api/agent/query', { body: { agent_type: 'openai', model: 'gpt-4', api_key: 'sk-secret', query: 'q' } });
      const { requests } = (await api('/__control/requests')).json;
      assert.deepEqual(
        requests.map((r) => [r.method, r.path, r.status]),
        [
          ['POST', '/api/auth/signup', 200],
          ['POST', '/api/agent/query', 200],
        ],
      );
      const logged = JSON.stringify(requests);
      for (const secret of [ALICE.password, 'sk-secret']) assert.ok(!logged.includes(secret));
    });

    it('rejects malformed rules', async () => {
      for (const rule of [{}, { path: 'api' }, { path: '/api/x', mode: 'explode' }, { path: '/api/x', status: 99 }]) {
        const res = await fail(rule);
        assert.equal(res.status, 400, JSON.stringify(rule));
        assert.equal(typeof res.json.detail, 'string');
      }
    });
  });

  describe('deterministic answers', () => {
    const generators = [
      ['/api/image/generate', { prompt: 'a city at sunset', style: 'anime' }, 'prompt'],
      ['/api/presentation/generate', { topic: '2024년 마케팅 전략', audience: 'team', num_slides: 5 }, 'pptx_base64'],
      [
        '/api/presentation/generate',
        { topic: '투자 유치', audience: 'investor', num_slides: 10, file_content: '\n\n=== a.txt ===\n매출 증가', use_file_context: true },
        'pptx_base64',
      ],
      ['/api/code/generate', { task: 'write an auth function', language: 'rust' }, 'code'],
      ['/api/document/generate', { topic: '클라우드 컴퓨팅 가이드', doc_type: 'markdown', length: 'long' }, 'content'],
      ['/api/analysis/analyze', { data: '10 12 15 11 20', analysis_type: 'statistical' }, 'analysis'],
      ['/api/agent/query', { query: 'hello', agent_type: 'anthropic', model: 'claude-3-opus', api_key: 'k' }, 'response'],
    ];

    it('gives the same answer to the same input, even after a reset', async () => {
      for (const [route, body, field] of generators) {
        const first = await api(route, { body });
        await api('/__control/reset', { method: 'POST' });
        const second = await api(route, { body });
        assert.equal(first.status, 200, route);
        assert.equal(first.json.success, true, `${route}: ${first.json.message}`);
        assert.deepEqual(second.json, first.json, route);
        const changed = await api(route, { body: { ...body, [Object.keys(body)[0]]: `${Object.values(body)[0]} v2` } });
        assert.notEqual(changed.json[field], first.json[field], `${route} depends on its input`);
      }
    });

    it('answers a presentation as a .pptx file in Base64', async () => {
      const { json } = await api('/api/presentation/generate', { body: { topic: 'Q3', audience: 'client', num_slides: null } });
      const bytes = Buffer.from(json.pptx_base64, 'base64');
      assert.equal(bytes.subarray(0, 2).toString(), 'PK');
      assert.equal(json.slides_count, 10);
      assert.match(json.filename, /^presentation_[0-9a-f]{8}\.pptx$/);
      assert.equal(json.file_size_kb, Math.round((bytes.length / 1024) * 10) / 10);
    });

    it('refuses generator input it cannot serve with success false and a message', async () => {
      const cases = [
        ['/api/image/generate', { prompt: 'x', style: 'cubist' }],
        ['/api/code/generate', { task: '   ', language: 'python' }],
        ['/api/presentation/generate', { topic: 't', audience: 'team', num_slides: 99 }],
        ['/api/document/generate', { topic: 't', doc_type: 'docx', length: 'short' }],
        ['/api/analysis/analyze', { data: 'd', analysis_type: 'magic' }],
        ['/api/agent/query', { agent_type: 'openai', model: 'gpt-4', api_key: '', query: 'q' }],
      ];
      for (const [route, body] of cases) {
        const res = await api(route, { body });
        assert.equal(res.status, 200, route);
        assert.equal(res.json.success, false, route);
        assert.equal(typeof res.json.message, 'string');
      }
    });

    it('searches the web from the query string or the body', async () => {
      const byBoth = await api('/api/search/web?query=react%20hooks%20guide&limit=5', {
        body: { query: 'react hooks guide', limit: 5 },
      });
      const byQueryString = await api('/api/search/web?query=react%20hooks%20guide&limit=5', { method: 'POST' });
      assert.deepEqual(byQueryString.json, byBoth.json);
      assert.equal(byBoth.json.results.length, 5);
      for (const r of byBoth.json.results) {
        assert.deepEqual(Object.keys(r).filter((k) => k !== 'date'), ['title', 'snippet', 'url', 'source']);
        assert.ok(r.title.includes('react hooks guide'));
      }
    });
  });

  describe('queries and statistics', () => {
    it('caches a repeated query and reports it in both statistics', async () => {
      const body = { query: '[사용자 질문]\n"캐시가 뭔가요?"\n\n끝', user_id: 'user_1_abc', model: 'ulvo-vemmel', use_cache: true };
      const first = await api('/api/agent/vexil/query', { body });
      const second = await api('/api/agent/vexil/query', { body });
      assert.equal(first.json.cached, false);
      assert.equal(second.json.cached, true);
      assert.equal(second.json.result, first.json.result);
      assert.match(first.json.result, /캐시가 뭔가요\?/);

      const system = (await api('/api/agent/vexil/stats')).json;
      assert.equal(system.services.total_queries, 2);
      assert.equal(system.services.total_users, 1);
      assert.equal(system.compute.cached_queries, 1);
      assert.equal(system.compute.cache_ttl, 300);
      assert.ok(system.storage.total_size > 0);

      const user = (await api('/api/agent/vexil/stats/user/user_1_abc')).json;
      assert.deepEqual(user.query_history.map((q) => q.cached), [true, false]);
      assert.ok(user.query_history.every((q) => !Number.isNaN(Date.parse(q.created_at))));
      assert.deepEqual((await api('/api/agent/vexil/stats/user/someone-else')).json.query_history, []);
    });

    it('answers the detected-agents map with the keys the interface reads', async () => {
      const { detected_agents: agents } = (await api('/api/agent/detect')).json;
      assert.deepEqual(Object.keys(agents), ['ULVO-Brenvik', 'GPT-4', 'Claude-3', 'Gemini', 'Kimi']);
      assert.equal(agents['ULVO-Brenvik'].endpoint, `${server.url}/api/agent/vexil/query`);
    });

    it('is reachable on the IPv6 loopback too when the machine has one', async (t) => {
      if (!server.ipv6) return t.skip('no IPv6 loopback here');
      assert.equal((await call(`http://[::1]:${server.port}`, '/api/health')).status, 200);
    });
  });
});

// Starts the command line with `args` and `env`; answers its base address and a stop function.
async function startCommandLine(args, env) {
  const child = spawn(process.execPath, [path.join(HERE, 'server.mjs'), '--port', '0', ...args], {
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      await once(child, 'exit');
    }
    return errors;
  };
  const [banner] = await Promise.race([
    once(createInterface({ input: child.stdout }), 'line'),
    once(child, 'exit').then(([code]) => {
      throw new Error(`the stand-in exited with ${code}: ${errors}`);
    }),
  ]);
  return { base: `http://127.0.0.1:${/127\.0\.0\.1:(\d+)/.exec(banner)[1]}`, stop };
}

describe('data kept between runs of the command line', () => {
  let dir;
  beforeEach(async () => {
    dir = await mkdtemp(path.join(os.tmpdir(), 'backend-standin-home-'));
  });
  afterEach(() => rm(dir, { recursive: true, force: true }));

  // A private HOME, and XDG_DATA_HOME as each case gives it.
  const envWith = (xdg) => {
    const env = { ...process.env, HOME: path.join(dir, 'home') };
    delete env.XDG_DATA_HOME;
    if (xdg !== undefined) env.XDG_DATA_HOME = xdg;
    return env;
  };

  const cases = [
    ['no XDG_DATA_HOME', undefined, ['home', '.local', 'share']],
    ['an absolute XDG_DATA_HOME', 'ABS', ['xdg-data']],
    ['a relative XDG_DATA_HOME, which does not count', 'relative/data', ['home', '.local', 'share']],
    ['an empty XDG_DATA_HOME', '', ['home', '.local', 'share']],
  ];
  for (const [name, xdg, where] of cases) {
    it(`keeps accounts in the user's data folder with ${name}, so they sign in after a restart`, async () => {
      const env = envWith(xdg === 'ABS' ? path.join(dir, 'xdg-data') : xdg);
      const expected = path.join(dir, ...where, 'ulvo-backend-standin', 'data.json');
      assert.equal(defaultDataFile(env), expected);

      const first = await startCommandLine([], env);
      const up = await call(first.base, '/api/auth/signup', { body: ALICE });
      assert.equal(up.status, 200);
      assert.match(await first.stop(), /data kept in .*data\.json/);
      const saved = JSON.parse(await readFile(expected, 'utf8'));
      assert.deepEqual(saved.users.map((u) => u.email), [ALICE.email]);
      // Written whole through a temporary file that is renamed: nothing else is left beside it.
      assert.deepEqual(await readdir(path.dirname(expected)), ['data.json']);

      const second = await startCommandLine([], env);
      try {
        assert.equal((await call(second.base, '/api/auth/login', { body: ALICE })).status, 200);
        assert.equal((await call(second.base, '/api/auth/me', { token: up.json.token })).status, 200);
        const again = await call(second.base, '/api/auth/signup', { body: ALICE });
        assert.deepEqual([again.status, again.json.detail], [400, '이미 등록된 이메일입니다']);
      } finally {
        await second.stop();
      }
    });
  }

  it('keeps nothing with --memory', async () => {
    const env = envWith(undefined);
    const server = await startCommandLine(['--memory'], env);
    assert.equal((await call(server.base, '/api/auth/signup', { body: ALICE })).status, 200);
    await server.stop();
    await assert.rejects(readdir(path.join(dir, 'home')), { code: 'ENOENT' });
  });

  it('keeps an unreadable data file aside and starts empty', async () => {
    const env = envWith(undefined);
    const file = defaultDataFile(env);
    await mkdir(path.dirname(file), { recursive: true });
    await writeFile(file, '{"users": [');
    const server = await startCommandLine([], env);
    try {
      assert.equal((await call(server.base, '/api/auth/login', { body: ALICE })).status, 401);
    } finally {
      assert.match(await server.stop(), /unreadable data file kept as /);
    }
    const names = await readdir(path.dirname(file));
    const aside = names.filter((n) => n.startsWith('data.json.unreadable-'));
    assert.equal(aside.length, 1, names.join(', '));
    assert.equal(await readFile(path.join(path.dirname(file), aside[0]), 'utf8'), '{"users": [');
  });
});

describe('command line', () => {
  it('starts on a free port and logs method, path and status without secrets when verbose', async () => {
    const child = spawn(process.execPath, [path.join(HERE, 'server.mjs'), '--port', '0', '--verbose', '--memory'], {
      env: { ...process.env, ULVO_BACKEND_PORT: '1' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    try {
      const lines = createInterface({ input: child.stdout });
      const it = lines[Symbol.asyncIterator]();
      const banner = (await it.next()).value;
      const port = Number(/127\.0\.0\.1:(\d+)/.exec(banner)[1]);
      const base = `http://127.0.0.1:${port}`;

      const { token } = (await call(base, '/api/auth/signup', { body: ALICE })).json;
      await call(base, '/api/auth/me', { token });
      await call(base, '/api/auth/login', { body: { email: ALICE.email, password: 'wrong password' } });

      const logged = [(await it.next()).value, (await it.next()).value, (await it.next()).value];
      assert.deepEqual(logged, ['POST /api/auth/signup 200', 'GET /api/auth/me 200', 'POST /api/auth/login 401']);
      for (const secret of [ALICE.password, 'wrong password', token]) {
        assert.ok(!logged.join('\n').includes(secret));
      }
    } finally {
      child.kill('SIGTERM');
      await once(child, 'exit');
    }
  });

  it('refuses a malformed port', async () => {
    const child = spawn(process.execPath, [path.join(HERE, 'server.mjs'), '--port', 'eighty'], { stdio: 'ignore' });
    const [code] = await once(child, 'exit');
    assert.equal(code, 2);
  });
});
