#!/usr/bin/env node
// Loopback HTTP service for accounts, queries, web search, agent detection, generators and statistics.
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import * as content from './content.mjs';
import { Control, RuleError, redact } from './control.mjs';
import { ConflictError, Store } from './store.mjs';

const CORS_HEADERS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type',
  'Access-Control-Max-Age': '600',
};
const BODY_LIMIT = 16 * 1024 * 1024;
const MIN_PASSWORD = 6;
const PROVIDERS = ['openai', 'anthropic', 'google', 'moonshot'];

class HttpError extends Error {
  constructor(status, detail, headers = {}) {
    super(typeof detail === 'string' ? detail : 'validation failed');
    this.status = status;
    this.detail = detail;
    this.headers = headers;
  }
}

function sendJson(res, status, value, { reason, headers = {} } = {}) {
  if (res.headersSent || res.destroyed) return;
  const text = JSON.stringify(value);
  res.writeHead(status, ...(reason === undefined ? [] : [reason]), {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    ...headers,
  });
  res.end(text);
}

function sendInjected(res, rule) {
  const reason = rule.reason ?? http.STATUS_CODES[rule.status];
  const args = rule.reason === undefined ? [] : [rule.reason];
  if (rule.body === null) {
    res.writeHead(rule.status, ...args, { 'Content-Length': 0 });
    res.end();
  } else if (rule.body?.text !== undefined) {
    res.writeHead(rule.status, ...args, {
      'Content-Type': 'text/plain; charset=utf-8',
      'Content-Length': Buffer.byteLength(rule.body.text),
    });
    res.end(rule.body.text);
  } else {
    const detail = reason || http.STATUS_CODES[rule.status] || 'Error';
    sendJson(res, rule.status, rule.body ? rule.body.json : { detail }, { reason: rule.reason });
  }
}

// Body problems answer 422 with a list of {loc, msg, type}, the shape clients already parse.
function validationError(loc, msg, type) {
  return new HttpError(422, [{ loc, msg, type }]);
}

const TYPE_CHECKS = {
  string: [(v) => typeof v === 'string', '문자열이어야 합니다', 'string_type'],
  integer: [(v) => Number.isInteger(v), '정수여야 합니다', 'int_type'],
  boolean: [(v) => typeof v === 'boolean', 'true 또는 false여야 합니다', 'bool_type'],
};

// schema: { key: 'string' | 'integer?' | ... }; a trailing "?" marks an optional key, "|null" allows null.
function readBody(ctx, schema) {
  if (ctx.bodyError) throw ctx.bodyError;
  const body = ctx.body ?? {};
  if (typeof body !== 'object' || body === null || Array.isArray(body)) {
    throw validationError(['body'], 'JSON 객체여야 합니다', 'model_attributes_type');
  }
  const errors = [];
  for (const [key, kind] of Object.entries(schema)) {
    const optional = kind.endsWith('?');
    const [type, nullable] = kind.replace('?', '').split('|');
    const value = body[key];
    if (value === undefined) {
      if (!optional) errors.push({ loc: ['body', key], msg: '필수 항목입니다', type: 'missing' });
    } else if (!(value === null && nullable) && !TYPE_CHECKS[type][0](value)) {
      errors.push({ loc: ['body', key], msg: TYPE_CHECKS[type][1], type: TYPE_CHECKS[type][2] });
    }
  }
  if (errors.length) throw new HttpError(422, errors);
  return body;
}

function bearerToken(req) {
  const header = req.headers.authorization;
  if (!header) throw new HttpError(401, '로그인이 필요합니다', { 'WWW-Authenticate': 'Bearer' });
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header);
  if (!match) throw new HttpError(401, '토큰이 유효하지 않거나 만료되었습니다', { 'WWW-Authenticate': 'Bearer' });
  return match[1];
}

function authed(handler) {
  return (ctx) => {
    const token = bearerToken(ctx.req);
    const user = ctx.store.userForToken(token);
    if (!user) throw new HttpError(401, '토큰이 유효하지 않거나 만료되었습니다', { 'WWW-Authenticate': 'Bearer' });
    return handler({ ...ctx, token, user });
  };
}

// A generator's own refusal is an OK answer with success false; clients show its message.
function refuse(message) {
  return { success: false, message };
}

function oneOf(value, allowed, key) {
  return allowed.includes(value) ? null : `지원하지 않는 ${key}: ${value} (${allowed.join(', ')} 중 하나)`;
}

const handlers = {
  async signup(ctx) {
    const { email, username, password } = readBody(ctx, { email: 'string', username: 'string', password: 'string' });
    if (!email.includes('@')) throw validationError(['body', 'email'], '올바른 이메일 주소를 입력하세요', 'value_error');
    if (!username.trim()) throw validationError(['body', 'username'], '사용자명을 입력하세요', 'value_error');
    if (password.length < MIN_PASSWORD) {
      throw validationError(['body', 'password'], `비밀번호는 최소 ${MIN_PASSWORD}자 이상이어야 합니다`, 'value_error');
    }
    let user;
    try {
      user = await ctx.store.createUser({ email, username: username.trim(), password });
    } catch (err) {
      if (err instanceof ConflictError) throw new HttpError(400, err.message);
      throw err;
    }
    const token = ctx.store.createSession(user);
    return { token, token_type: 'bearer', user: Store.publicUser(user) };
  },

  async login(ctx) {
    const { email, password } = readBody(ctx, { email: 'string', password: 'string' });
    const user = await ctx.store.verifyLogin(email, password);
    if (!user) throw new HttpError(401, '이메일 또는 비밀번호가 올바르지 않습니다');
    const token = ctx.store.createSession(user);
    return { token, token_type: 'bearer', user: Store.publicUser(user) };
  },

  logout: authed((ctx) => {
    ctx.store.dropSession(ctx.token);
    return { message: '로그아웃되었습니다' };
  }),

  me: authed((ctx) => ({ user: Store.publicUser(ctx.user) })),

  changePassword: authed(async (ctx) => {
    const body = readBody(ctx, { current_password: 'string', new_password: 'string' });
    if (body.new_password.length < MIN_PASSWORD) {
      throw new HttpError(400, `새 비밀번호는 최소 ${MIN_PASSWORD}자 이상이어야 합니다`);
    }
    const changed = await ctx.store.changePassword(ctx.user, body.current_password, body.new_password, ctx.token);
    if (!changed) throw new HttpError(400, '현재 비밀번호가 올바르지 않습니다');
    return { message: '비밀번호가 변경되었습니다' };
  }),

  vexilQuery(ctx) {
    const body = readBody(ctx, { query: 'string', user_id: 'string?', model: 'string?', use_cache: 'boolean?' });
    if (!body.query.trim()) throw new HttpError(400, '질문을 입력하세요');
    const model = body.model || 'ulvo-brenvik';
    const { record, result } = ctx.store.query({
      userId: body.user_id || 'anonymous',
      query: body.query,
      model,
      useCache: body.use_cache ?? true,
    });
    return {
      success: true,
      query_id: record.query_id,
      result,
      model,
      execution_time: record.execution_time,
      cached: record.cached,
    };
  },

  agentQuery(ctx) {
    const body = readBody(ctx, { agent_type: 'string', model: 'string?', api_key: 'string?', query: 'string' });
    const type = body.agent_type;
    if (type !== 'local' && !PROVIDERS.includes(type)) return refuse(oneOf(type, ['local', ...PROVIDERS], 'agent_type'));
    if (!body.query.trim()) return refuse('질문을 입력하세요');
    if (type !== 'local' && !body.api_key?.trim()) return refuse(`${type} 에이전트에는 api_key가 필요합니다`);
    const model = body.model || (type === 'local' ? 'ulvo-brenvik' : type);
    return { success: true, agent_type: type, model, response: content.agentAnswer(type, model, body.query) };
  },

  webSearch(ctx) {
    // The query string and the body carry the same values; either alone is enough.
    const body = ctx.body === undefined && !ctx.bodyError ? {} : readBody(ctx, { query: 'string?', limit: 'integer?' });
    const query = body.query ?? ctx.url.searchParams.get('query') ?? '';
    let limit = body.limit;
    if (limit === undefined) {
      const raw = ctx.url.searchParams.get('limit');
      limit = raw === null ? 5 : Number(raw);
    }
    if (!Number.isInteger(limit) || limit < 1 || limit > 10) {
      throw validationError(['query', 'limit'], 'limit은 1부터 10까지의 정수여야 합니다', 'value_error');
    }
    const results = query.trim() ? content.searchResults(query.trim(), limit) : [];
    return { query, results, total: results.length };
  },

  detectAgents(ctx) {
    const agents = {
      'ULVO-Brenvik': { installed: true, endpoint: `${ctx.baseUrl}/api/agent/vexil/query`, type: 'local' },
      'GPT-4': { installed: true, type: 'openai' },
      'Claude-3': { installed: true, type: 'anthropic' },
      Gemini: { installed: false, type: 'google' },
      Kimi: { installed: false, type: 'moonshot' },
    };
    return {
      detected_agents: agents,
      total_detected: Object.values(agents).filter((a) => a.installed).length,
    };
  },

  systemStats: (ctx) => ctx.store.systemStats(),

  userStats(ctx) {
    let id;
    try {
      id = decodeURIComponent(ctx.params[0]);
    } catch {
      throw new HttpError(400, '사용자 ID 형식이 잘못되었습니다');
    }
    return ctx.store.userStats(id);
  },

  image(ctx) {
    const { prompt, style = 'vibrant' } = readBody(ctx, { prompt: 'string', style: 'string?' });
    if (!prompt.trim()) return refuse('프롬프트를 입력하세요');
    const bad = oneOf(style, content.IMAGE_STYLES, 'style');
    if (bad) return refuse(bad);
    return {
      success: true,
      prompt: content.imagePrompt(prompt, style),
      original_prompt: prompt,
      style,
      message: 'Image prompt generated',
    };
  },

  presentation(ctx) {
    const body = readBody(ctx, {
      topic: 'string',
      audience: 'string?',
      num_slides: 'integer|null?',
      file_content: 'string?',
      use_file_context: 'boolean?',
    });
    const audience = body.audience ?? 'team';
    const numSlides = body.num_slides ?? 10; // an emptied count field arrives as null
    if (!body.topic.trim()) return refuse('주제를 입력하세요');
    const bad = oneOf(audience, Object.keys(content.AUDIENCES), 'audience');
    if (bad) return refuse(bad);
    if (numSlides < 1 || numSlides > 50) return refuse('num_slides는 1부터 50까지여야 합니다');
    const fileContent = body.use_file_context && body.file_content?.trim() ? body.file_content : '';
    const made = content.presentation({ topic: body.topic.trim(), audience, numSlides, fileContent });
    return { success: true, topic: body.topic.trim(), audience, ...made, message: 'Presentation generated' };
  },

  code(ctx) {
    const { task, language = 'python' } = readBody(ctx, { task: 'string', language: 'string?' });
    if (!task.trim()) return refuse('작업을 설명해주세요');
    const bad = oneOf(language, content.CODE_LANGUAGES, 'language');
    if (bad) return refuse(bad);
    return { success: true, language, task, code: content.code(task.trim(), language), message: 'Code generated' };
  },

  document(ctx) {
    const body = readBody(ctx, { topic: 'string', doc_type: 'string?', length: 'string?' });
    const docType = body.doc_type ?? 'markdown';
    const length = body.length ?? 'medium';
    if (!body.topic.trim()) return refuse('주제를 입력하세요');
    const bad =
      oneOf(docType, Object.keys(content.DOC_TYPES), 'doc_type') ?? oneOf(length, Object.keys(content.DOC_LENGTHS), 'length');
    if (bad) return refuse(bad);
    const made = content.documentContent(body.topic.trim(), docType, length);
    return { success: true, topic: body.topic.trim(), doc_type: docType, length, ...made, message: 'Document generated' };
  },

  analysis(ctx) {
    const { data, analysis_type: type = 'summary' } = readBody(ctx, { data: 'string', analysis_type: 'string?' });
    if (!data.trim()) return refuse('분석할 데이터를 입력하세요');
    const bad = oneOf(type, content.ANALYSIS_TYPES, 'analysis_type');
    if (bad) return refuse(bad);
    return {
      success: true,
      analysis_type: type,
      data_size: Buffer.byteLength(data),
      ...content.analyze(data, type),
      message: 'Analysis complete',
    };
  },

  health: () => ({ status: 'ok' }),
};

const ROUTES = [
  ['POST', '/api/auth/signup', handlers.signup],
  ['POST', '/api/auth/login', handlers.login],
  ['POST', '/api/auth/logout', handlers.logout],
  ['GET', '/api/auth/me', handlers.me],
  ['POST', '/api/auth/change-password', handlers.changePassword],
  ['POST', '/api/agent/vexil/query', handlers.vexilQuery],
  ['POST', '/api/agent/query', handlers.agentQuery],
  ['POST', '/api/search/web', handlers.webSearch],
  ['GET', '/api/agent/detect', handlers.detectAgents],
  ['GET', '/api/agent/vexil/stats', handlers.systemStats],
  ['GET', /^\/api\/agent\/vexil\/stats\/user\/([^/]+)$/, handlers.userStats],
  ['POST', '/api/image/generate', handlers.image],
  ['POST', '/api/presentation/generate', handlers.presentation],
  ['POST', '/api/code/generate', handlers.code],
  ['POST', '/api/document/generate', handlers.document],
  ['POST', '/api/analysis/analyze', handlers.analysis],
  ['GET', '/api/health', handlers.health],
];

function findRoute(method, pathname) {
  const allowed = [];
  for (const [m, pattern, handler] of ROUTES) {
    const params = typeof pattern === 'string' ? (pattern === pathname ? [] : null) : pattern.exec(pathname)?.slice(1);
    if (!params) continue;
    if (m === method) return { handler, params };
    allowed.push(m);
  }
  return allowed.length ? { allowed } : null;
}

function readRaw(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    const onData = (chunk) => {
      size += chunk.length;
      if (size > BODY_LIMIT) {
        // Answer at once and let the rest drain unread; the connection closes after the answer.
        req.off('data', onData);
        req.resume();
        reject(new HttpError(413, '요청 본문이 너무 큽니다', { Connection: 'close' }));
        return;
      }
      chunks.push(chunk);
    };
    req.on('data', onData);
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function parseBody(raw) {
  if (raw.length === 0) return {};
  try {
    return { body: JSON.parse(raw.toString('utf8')) };
  } catch (err) {
    return { bodyError: validationError(['body'], `JSON 해석 오류: ${err.message}`, 'json_invalid') };
  }
}

function controlRoutes(ctx, { control, store }) {
  const { method, url } = ctx;
  const key = `${method} ${url.pathname}`;
  if (key === 'POST /__control/fail') {
    const rules = Array.isArray(ctx.body) ? ctx.body : [ctx.body];
    try {
      if (ctx.bodyError || ctx.body === undefined) throw new RuleError('body must be a JSON rule or a list of rules');
      for (const rule of rules) control.add(rule);
    } catch (err) {
      if (err instanceof RuleError) throw new HttpError(400, err.message);
      throw err;
    }
    return { ok: true, pending: control.pending() };
  }
  if (key === 'GET /__control/fail') return { pending: control.pending() };
  if (key === 'GET /__control/requests') return { requests: control.requests() };
  if (key === 'POST /__control/reset') {
    control.reset();
    if (!(ctx.body && ctx.body.keep_data === true)) store.reset();
    return { ok: true };
  }
  throw new HttpError(404, 'Not Found');
}

function createHandler({ store, control, verbose, out, state }) {
  return async (req, res) => {
    const method = req.method;
    const url = new URL(req.url, 'http://127.0.0.1');
    const pathname = url.pathname;
    // Every answer, errors and injected failures included, must stay readable from the page.
    for (const [name, value] of Object.entries(CORS_HEADERS)) res.setHeader(name, value);
    if (verbose) {
      res.once('close', () => out.write(`${method} ${pathname} ${res.headersSent ? res.statusCode : '-'}\n`));
    }

    let entry = null;
    try {
      const isControl = pathname.startsWith('/__control/');
      const rule = isControl ? null : control.take(method, pathname);

      if (method === 'OPTIONS' && !rule) {
        if (req.headers['access-control-request-private-network'] === 'true') {
          res.setHeader('Access-Control-Allow-Private-Network', 'true');
        }
        res.writeHead(204);
        res.end();
        return;
      }

      const raw = await readRaw(req);
      const ctx = { req, method, url, store, baseUrl: `http://127.0.0.1:${state.port}`, ...parseBody(raw) };

      if (isControl) {
        sendJson(res, 200, controlRoutes(ctx, { control, store }));
        return;
      }

      entry = {
        method,
        path: pathname,
        query: Object.fromEntries(url.searchParams),
        authorization: req.headers.authorization ? (/^Bearer\s/i.test(req.headers.authorization) ? 'bearer' : 'other') : 'none',
        content_type: req.headers['content-type'] ?? null,
        body: ctx.bodyError ? '[not JSON]' : redact(ctx.body ?? null),
        status: null,
        injected: rule ? rule.mode : null,
      };
      control.record(entry);
      res.once('finish', () => {
        entry.status = res.statusCode;
      });

      if (rule?.mode === 'drop') {
        req.socket.destroy();
        return;
      }
      if (rule?.mode === 'hang') {
        control.hold(req.socket);
        return;
      }
      if (rule?.mode === 'delay') await new Promise((resolve) => setTimeout(resolve, rule.ms));
      if (rule?.mode === 'respond') {
        sendInjected(res, rule);
        return;
      }

      const route = findRoute(method, pathname);
      if (!route) throw new HttpError(404, 'Not Found');
      if (route.allowed) throw new HttpError(405, 'Method Not Allowed', { Allow: [...route.allowed, 'OPTIONS'].join(', ') });
      const result = await route.handler({ ...ctx, params: route.params });
      sendJson(res, 200, result);
    } catch (err) {
      if (err instanceof HttpError) {
        sendJson(res, err.status, { detail: err.detail }, { headers: err.headers });
      } else {
        process.stderr.write(`internal error on ${method} ${pathname}: ${err.message}\n`);
        sendJson(res, 500, { detail: 'Internal Server Error' });
      }
    }
  };
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    const onError = (err) => reject(err);
    server.once('error', onError);
    server.listen({ port, host, exclusive: true }, () => {
      server.off('error', onError);
      resolve(server.address().port);
    });
  });
}

// Starts on 127.0.0.1 and, when the machine has it, on ::1 with the same port (port 0 picks one).
export async function startServer({ port = 8000, dataFile = null, verbose = false, cacheTtl = 300, out = process.stdout } = {}) {
  const store = new Store({ dataFile, cacheTtl });
  const control = new Control();
  const state = { port };
  const handler = createHandler({ store, control, verbose, out, state });

  const servers = [];
  const v4 = http.createServer(handler);
  state.port = await listen(v4, port, '127.0.0.1');
  servers.push(v4);
  const v6 = http.createServer(handler);
  try {
    await listen(v6, state.port, '::1');
    servers.push(v6);
  } catch (err) {
    process.stderr.write(`IPv6 loopback not served (${err.code ?? err.message}); IPv4 only\n`);
  }

  return {
    port: state.port,
    url: `http://127.0.0.1:${state.port}`,
    ipv6: servers.length === 2,
    store,
    control,
    async close() {
      control.reset();
      await Promise.all(
        servers.map(
          (s) =>
            new Promise((resolve) => {
              s.close(() => resolve());
              s.closeAllConnections();
            }),
        ),
      );
    },
  };
}

// Where the command line keeps its data unless told otherwise: the user's data folder
// ($XDG_DATA_HOME when it is an absolute path, else ~/.local/share), so accounts outlive a restart.
export function defaultDataFile(env = process.env) {
  const xdg = env.XDG_DATA_HOME;
  const dataHome = xdg && path.isAbsolute(xdg) ? xdg : path.join(env.HOME || os.homedir(), '.local', 'share');
  return path.join(dataHome, 'ulvo-backend-standin', 'data.json');
}

const USAGE = `usage: node server.mjs [--port N] [--data FILE | --memory] [--cache-ttl SECONDS] [--verbose]
  --port N             TCP port on 127.0.0.1 and ::1 (default: $ULVO_BACKEND_PORT or 8000; 0 picks a free one)
  --data FILE          keep accounts, sessions and query history in this JSON file
                       (default: ulvo-backend-standin/data.json in $XDG_DATA_HOME, else ~/.local/share)
  --memory             keep everything in memory only (tests)
  --cache-ttl SECONDS  lifetime of cached query answers (default: 300)
  --verbose            print one line per request: method, path, status
`;

function fail(message) {
  process.stderr.write(`${message}\n${USAGE}`);
  process.exit(2);
}

async function main() {
  let values;
  try {
    ({ values } = parseArgs({
      options: {
        port: { type: 'string' },
        data: { type: 'string' },
        memory: { type: 'boolean', default: false },
        'cache-ttl': { type: 'string' },
        verbose: { type: 'boolean', default: false },
        help: { type: 'boolean', short: 'h', default: false },
      },
    }));
  } catch (err) {
    fail(err.message);
  }
  if (values.help) {
    process.stdout.write(USAGE);
    return;
  }
  const portText = values.port ?? process.env.ULVO_BACKEND_PORT ?? '8000';
  const port = Number(portText);
  if (!/^\d+$/.test(portText) || port > 65535) fail(`invalid port: ${portText}`);
  const ttlText = values['cache-ttl'] ?? '300';
  if (!/^\d+$/.test(ttlText)) fail(`invalid cache TTL: ${ttlText}`);

  if (values.memory && values.data !== undefined) fail('give --data or --memory, not both');
  const dataFile = values.memory ? null : values.data ?? defaultDataFile();

  let server;
  try {
    server = await startServer({ port, dataFile, verbose: values.verbose, cacheTtl: Number(ttlText) });
  } catch (err) {
    process.stderr.write(`cannot start: ${err.message}\n`);
    process.exit(1);
  }
  process.stdout.write(`backend stand-in listening on ${server.url}${server.ipv6 ? ` and http://[::1]:${server.port}` : ''}\n`);
  process.stderr.write(dataFile ? `data kept in ${dataFile}\n` : 'data kept in memory only\n');
  const stop = () => server.close().then(() => process.exit(0));
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  await main();
}
