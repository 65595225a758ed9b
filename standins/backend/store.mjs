// Accounts, sessions and query history, held in memory and optionally mirrored to one JSON file.
import { createHash, randomBytes, scrypt, timingSafeEqual } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { CACHED_EXECUTION_TIME, digest, freshExecutionTime, vexilAnswer } from './content.mjs';

const SCRYPT = { N: 16384, r: 8, p: 1, keylen: 64 };
const HISTORY_LIMIT = 10000;

function scryptHash(password, salt, { N, r, p, keylen }) {
  return new Promise((resolve, reject) => {
    scrypt(password, salt, keylen, { N, r, p }, (err, key) => (err ? reject(err) : resolve(key)));
  });
}

// Only a digest of each bearer token is kept, so the data file never holds a usable token.
function tokenKey(token) {
  return createHash('sha256').update(token).digest('hex');
}

function normalEmail(email) {
  return email.trim().toLowerCase();
}

export class ConflictError extends Error {}

// The saved data, or null when there is none yet. A file that cannot be read as data is kept
// beside it under a dated name and the service starts empty, so nothing is thrown away.
function readSaved(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (err) {
    if (err.code === 'ENOENT') return null;
    throw err;
  }
  try {
    const saved = JSON.parse(text);
    if (typeof saved === 'object' && saved !== null && !Array.isArray(saved)) return saved;
  } catch {
    // kept aside below
  }
  const aside = `${file}.unreadable-${new Date().toISOString().replace(/[:.]/g, '-')}`;
  fs.renameSync(file, aside);
  process.stderr.write(`unreadable data file kept as ${aside}; starting empty\n`);
  return null;
}

export class Store {
  #file;
  #users = [];
  #sessions = new Map(); // token digest -> { user_id, created_at }
  #queries = []; // newest last
  #cache = new Map(); // digest(query, model) -> { result, stored_at }
  #inFlight = 0;
  cacheTtl;

  constructor({ dataFile = null, cacheTtl = 300 } = {}) {
    this.#file = dataFile;
    this.cacheTtl = cacheTtl;
    const saved = dataFile ? readSaved(dataFile) : null;
    if (saved) {
      this.#users = saved.users ?? [];
      this.#sessions = new Map(Object.entries(saved.sessions ?? {}));
      this.#queries = saved.queries ?? [];
    }
  }

  #save() {
    if (!this.#file) return;
    const text = JSON.stringify(
      { users: this.#users, sessions: Object.fromEntries(this.#sessions), queries: this.#queries },
      null,
      2,
    );
    // Write beside the target, flush and rename, so a crash never leaves half a file.
    const dir = path.dirname(this.#file);
    fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
    const tmp = path.join(dir, `.${path.basename(this.#file)}.${process.pid}.tmp`);
    const fd = fs.openSync(tmp, 'w', 0o600);
    try {
      fs.writeFileSync(fd, text);
      fs.fsyncSync(fd);
    } finally {
      fs.closeSync(fd);
    }
    fs.renameSync(tmp, this.#file);
  }

  reset() {
    this.#users = [];
    this.#sessions.clear();
    this.#queries = [];
    this.#cache.clear();
    this.#save();
  }

  static publicUser(user) {
    return { id: user.id, username: user.username, email: user.email, created_at: user.created_at };
  }

  #byEmail(email) {
    const key = normalEmail(email);
    return this.#users.find((u) => u.email_key === key);
  }

  async createUser({ email, username, password }) {
    const check = () => {
      if (this.#byEmail(email)) throw new ConflictError('이미 등록된 이메일입니다');
      if (this.#users.some((u) => u.username === username)) throw new ConflictError('이미 사용 중인 사용자명입니다');
    };
    check();
    const salt = randomBytes(16);
    const hash = await scryptHash(password, salt, SCRYPT);
    check(); // another sign-up may have won while hashing
    const user = {
      id: `user_${this.#users.length + 1}`,
      username,
      email: email.trim(),
      email_key: normalEmail(email),
      created_at: new Date().toISOString(),
      password_hash: { algo: 'scrypt', ...SCRYPT, salt: salt.toString('base64'), hash: hash.toString('base64') },
    };
    this.#users.push(user);
    this.#save();
    return user;
  }

  async #passwordMatches(user, password) {
    const { salt, hash, N, r, p, keylen } = user.password_hash;
    const expected = Buffer.from(hash, 'base64');
    const actual = await scryptHash(password, Buffer.from(salt, 'base64'), { N, r, p, keylen });
    return actual.length === expected.length && timingSafeEqual(actual, expected);
  }

  async verifyLogin(email, password) {
    const user = this.#byEmail(email);
    if (!user) {
      // Spend the same work as a real check so unknown addresses are not told apart by timing.
      await scryptHash(password, Buffer.alloc(16), SCRYPT);
      return null;
    }
    return (await this.#passwordMatches(user, password)) ? user : null;
  }

  createSession(user) {
    const token = randomBytes(32).toString('base64url');
    this.#sessions.set(tokenKey(token), { user_id: user.id, created_at: new Date().toISOString() });
    this.#save();
    return token;
  }

  userForToken(token) {
    const session = this.#sessions.get(tokenKey(token));
    return session ? this.#users.find((u) => u.id === session.user_id) ?? null : null;
  }

  dropSession(token) {
    this.#sessions.delete(tokenKey(token));
    this.#save();
  }

  // Answers false when the current password is wrong; other sessions of the user end.
  async changePassword(user, current, next, keepToken) {
    if (!(await this.#passwordMatches(user, current))) return false;
    const salt = randomBytes(16);
    const hash = await scryptHash(next, salt, SCRYPT);
    user.password_hash = { algo: 'scrypt', ...SCRYPT, salt: salt.toString('base64'), hash: hash.toString('base64') };
    const keep = tokenKey(keepToken);
    for (const [key, session] of this.#sessions) {
      if (session.user_id === user.id && key !== keep) this.#sessions.delete(key);
    }
    this.#save();
    return true;
  }

  #liveCache(now) {
    for (const [key, entry] of this.#cache) {
      if (now - entry.stored_at >= this.cacheTtl * 1000) this.#cache.delete(key);
    }
    return this.#cache;
  }

  query({ userId, query, model, useCache }) {
    this.#inFlight++;
    try {
      const now = Date.now();
      const key = digest('cache', query, model);
      const hit = useCache ? this.#liveCache(now).get(key) : undefined;
      const result = hit ? hit.result : vexilAnswer(query, model);
      if (!hit) this.#cache.set(key, { result, stored_at: now });
      const record = {
        query_id: `q_${digest('query-id', userId, query, model).slice(0, 16)}`,
        user_id: userId,
        model,
        created_at: new Date(now).toISOString(),
        execution_time: hit ? CACHED_EXECUTION_TIME : freshExecutionTime(query, model),
        cached: Boolean(hit),
        bytes: Buffer.byteLength(query) + Buffer.byteLength(result),
      };
      this.#queries.push(record);
      if (this.#queries.length > HISTORY_LIMIT) this.#queries.splice(0, this.#queries.length - HISTORY_LIMIT);
      this.#save();
      return { record, result };
    } finally {
      this.#inFlight--;
    }
  }

  systemStats() {
    const n = this.#queries.length;
    const total = this.#queries.reduce((a, q) => a + q.execution_time, 0);
    return {
      services: {
        total_users: new Set(this.#queries.map((q) => q.user_id)).size,
        total_queries: n,
        avg_execution_time: n ? Math.round((total / n) * 1000) / 1000 : 0,
      },
      storage: {
        total_size: this.#queries.reduce((a, q) => a + q.bytes, 0),
        total_items: n,
      },
      compute: {
        cached_queries: this.#liveCache(Date.now()).size,
        active_queries: this.#inFlight,
        cache_ttl: this.cacheTtl,
      },
    };
  }

  userStats(userId) {
    const history = this.#queries
      .filter((q) => q.user_id === userId)
      .reverse()
      .map(({ query_id, model, created_at, execution_time, cached }) => ({
        query_id,
        model,
        created_at,
        execution_time,
        cached,
      }));
    return { user_id: userId, total_queries: history.length, query_history: history };
  }
}
