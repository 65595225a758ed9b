// What the client keeps in local storage between runs: the cached user record and the anonymous id.
import { userRecordOf } from './answers.js';
import { storeBestEffort } from '../common/best_effort_store.js';

export const AUTH_USER_KEY = 'auth_user';
export const USER_ID_KEY = 'vexil_user_id';
export const API_URL_KEY = 'apiUrl';

// A value that cannot be parsed reads as no user.
export function readCachedUser() {
  const raw = localStorage.getItem(AUTH_USER_KEY);
  if (!raw) {
    return null;
  }
  try {
    return userRecordOf(JSON.parse(raw));
  } catch {
    return null;
  }
}

// Only a cache (the token decides who is signed in): a storage that is full, or refuses writes,
// must not stop the sign-in.
export function writeCachedUser(user) {
  storeBestEffort(AUTH_USER_KEY, JSON.stringify(user), '[AUTH] 사용자 정보를 저장하지 못했습니다:');
}

export function clearCachedUser() {
  localStorage.removeItem(AUTH_USER_KEY);
}

// "user_" + milliseconds + "_" + up to nine base-36 digits of a random fraction (after its "0.").
export function makeAnonymousUserId(now = Date.now(), random = Math.random()) {
  return `user_${now}_${random.toString(36).slice(2, 11)}`;
}

// Made once, the first time the key is found empty, and never changed afterwards.
export function ensureAnonymousUserId() {
  const existing = localStorage.getItem(USER_ID_KEY);
  if (existing) {
    return existing;
  }
  const id = makeAnonymousUserId();
  // A full storage: the id serves this session and is stored on a later start.
  storeBestEffort(USER_ID_KEY, id, '[AUTH] 익명 사용자 ID를 저장하지 못했습니다:');
  return id;
}

// For views that only read it.
export function readAnonymousUserId() {
  return localStorage.getItem(USER_ID_KEY) || 'unknown';
}
