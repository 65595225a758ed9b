// Test hooks: queued failures for the next matching requests, and a redacted log of what arrived.

const MODES = ['respond', 'hang', 'drop', 'delay'];
const LOG_LIMIT = 500;
const SECRET_KEY = /password|secret|token|api_?key/i;

export class RuleError extends Error {}

function isPlainObject(v) {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function integerIn(v, lo, hi) {
  return Number.isInteger(v) && v >= lo && v <= hi;
}

export function parseRule(input) {
  if (!isPlainObject(input)) throw new RuleError('rule must be a JSON object');
  const { path, method, mode = 'respond', status = 500, reason, times = 1, ms = 0 } = input;
  if (typeof path !== 'string' || !path.startsWith('/')) throw new RuleError('"path" must be a text starting with "/"');
  if (method !== undefined && typeof method !== 'string') throw new RuleError('"method" must be a text');
  if (!MODES.includes(mode)) throw new RuleError(`"mode" must be one of ${MODES.join(', ')}`);
  if (!integerIn(status, 200, 599)) throw new RuleError('"status" must be an integer from 200 to 599');
  if (reason !== undefined && (typeof reason !== 'string' || /[\r\n]/.test(reason))) {
    throw new RuleError('"reason" must be a one-line text');
  }
  if (!integerIn(times, 1, 1e6)) throw new RuleError('"times" must be a positive integer');
  if (!integerIn(ms, 0, 600000)) throw new RuleError('"ms" must be an integer from 0 to 600000');
  if ('text' in input && typeof input.text !== 'string') throw new RuleError('"text" must be a text');
  if ('text' in input && 'body' in input) throw new RuleError('give "body" or "text", not both');
  return {
    path,
    method: method?.toUpperCase(),
    mode,
    status,
    reason,
    times,
    ms,
    // Absent body: a JSON error object; null: no body at all; "text": a raw, non-JSON body.
    body: 'text' in input ? { text: input.text } : 'body' in input ? (input.body === null ? null : { json: input.body }) : undefined,
  };
}

function matches(rule, method, pathname) {
  // A preflight must not use up a rule meant for the request it precedes.
  if (rule.method ? rule.method !== method : method === 'OPTIONS') return false;
  return rule.path.endsWith('*') ? pathname.startsWith(rule.path.slice(0, -1)) : rule.path === pathname;
}

export function redact(value) {
  if (Array.isArray(value)) return value.map(redact);
  if (!isPlainObject(value)) return value;
  return Object.fromEntries(
    Object.entries(value).map(([k, v]) => [k, SECRET_KEY.test(k) ? '[redacted]' : redact(v)]),
  );
}

export class Control {
  #rules = [];
  #log = [];
  #held = new Set();

  add(input) {
    const rule = parseRule(input);
    this.#rules.push(rule);
    return rule;
  }

  pending() {
    return this.#rules.map(({ body, ...rest }) => ({ ...rest, body: body === null ? null : body?.json ?? body?.text }));
  }

  take(method, pathname) {
    const index = this.#rules.findIndex((r) => matches(r, method, pathname));
    if (index < 0) return null;
    const rule = this.#rules[index];
    if (--rule.times === 0) this.#rules.splice(index, 1);
    return rule;
  }

  // Requests held open by "hang" are only let go by a reset or by the client giving up.
  hold(socket) {
    this.#held.add(socket);
    socket.once('close', () => this.#held.delete(socket));
  }

  record(entry) {
    this.#log.push(entry);
    if (this.#log.length > LOG_LIMIT) this.#log.shift();
  }

  requests() {
    return this.#log;
  }

  reset() {
    this.#rules = [];
    this.#log = [];
    for (const socket of this.#held) socket.destroy();
    this.#held.clear();
  }
}
