// The backend login token. Inside the desktop shell it lives in the operating system's credential
// store; in web mode only in this page's memory. It is never written to local storage, and never logged.
import { bridgeAvailable } from '../shell/bridge.js';

export const TOKEN_ACCOUNT = 'auth_token';

let memoryToken = null;
// Whether the credential store took the token now held (the shell's keyring may refuse it).
let tokenKept = true;

async function credentials() {
  return import('../shell/credential.js');
}

export async function storeToken(token) {
  memoryToken = token;
  tokenKept = true;
  if (!bridgeAvailable) {
    return;
  }
  try {
    await (await credentials()).setSecret(TOKEN_ACCOUNT, token);
  } catch (err) {
    // The session still works from memory; the next start asks for a login again.
    tokenKept = false;
    console.warn('[AUTH] 자격 증명 저장소에 토큰을 저장하지 못했습니다:', String(err));
  }
}

// Yields the token text or null.
export async function readToken() {
  // A token the credential store refused lives in this page only: asking the store again would
  // bring up a locked keyring's prompt anew, or find an older token it still keeps.
  if (!bridgeAvailable || !tokenKept) {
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

// True when the shell's credential store did not take the token of this session (its prompt was
// cancelled, or there is no keyring): it lasts this run only, and the next start asks again.
export function tokenLastsThisRunOnly() {
  return memoryToken !== null && !tokenKept;
}

export async function deleteToken() {
  memoryToken = null;
  tokenKept = true;
  if (!bridgeAvailable) {
    return;
  }
  try {
    await (await credentials()).deleteSecret(TOKEN_ACCOUNT);
  } catch (err) {
    console.warn('[AUTH] 자격 증명 저장소의 토큰을 지우지 못했습니다:', String(err));
  }
}
