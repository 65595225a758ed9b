// The backend login token. Inside the desktop shell it lives in the operating system's credential
// store; in web mode only in this page's memory. It is never written to local storage, and never logged.
import { bridgeAvailable } from '../shell/bridge.js';

export const TOKEN_ACCOUNT = 'auth_token';

let memoryToken = null;

async function credentials() {
  return import('../shell/credential.js');
}

export async function storeToken(token) {
  memoryToken = token;
  if (!bridgeAvailable) {
    return;
  }
  try {
    await (await credentials()).setSecret(TOKEN_ACCOUNT, token);
  } catch (err) {
    // The session still works from memory; the next start asks for a login again.
    console.warn('[AUTH] 자격 증명 저장소에 토큰을 저장하지 못했습니다:', String(err));
  }
}

// Yields the token text or null.
export async function readToken() {
  if (!bridgeAvailable) {
    return memoryToken;
  }
  try {
    const stored = await (await credentials()).getSecret(TOKEN_ACCOUNT);
    return typeof stored === 'string' && stored !== '' ? stored : memoryToken;
  } catch (err) {
    console.warn('[AUTH] 자격 증명 저장소를 읽지 못했습니다:', String(err));
    return memoryToken;
  }
}

export async function deleteToken() {
  memoryToken = null;
  if (!bridgeAvailable) {
    return;
  }
  try {
    await (await credentials()).deleteSecret(TOKEN_ACCOUNT);
  } catch (err) {
    console.warn('[AUTH] 자격 증명 저장소의 토큰을 지우지 못했습니다:', String(err));
  }
}
