// The one channel to native code: a WebKit script message handler named "ulvo" that answers each post,
// reached through the injected hub's post, which adds the key the native side asks of the page.
//
// Request:  {"kind":"invoke","cmd":NAME,"args":{...}}  or  {"kind":"shell","op":OP,"args":{...}}
// Reply:    JSON text {"ok": VALUE} or {"err": "TEXT"}; we resolve with VALUE or reject with TEXT
//           (a plain string, the same form native command errors have everywhere in the page).

export const SHELL_UNAVAILABLE = 'ULVO 데스크톱 셸을 사용할 수 없습니다 (웹 모드)';

function messageHandler() {
  return globalThis.window?.webkit?.messageHandlers?.ulvo ?? null;
}

export function eventHub() {
  return globalThis.window?.__ULVO_SHELL__ ?? null;
}

// True only when both halves exist: the message handler (page → native) and the injected event hub
// (native → page). One without the other is not a shell we can talk to.
export function shellPresent() {
  return Boolean(messageHandler() && eventHub());
}

export function decodeReply(raw) {
  let reply = raw;
  if (typeof raw === 'string') {
    try {
      reply = JSON.parse(raw);
    } catch {
      throw `셸 응답을 해석할 수 없습니다: ${raw.slice(0, 120)}`;
    }
  }
  if (reply !== null && typeof reply === 'object' && !Array.isArray(reply)) {
    if (Object.prototype.hasOwnProperty.call(reply, 'ok')) {
      return reply.ok;
    }
    if (Object.prototype.hasOwnProperty.call(reply, 'err')) {
      throw typeof reply.err === 'string' ? reply.err : JSON.stringify(reply.err);
    }
  }
  throw '셸 응답 형식이 올바르지 않습니다';
}

// The reply as it came, not yet decoded (decodeReply), for a caller that decodes it elsewhere.
export async function postRaw(request) {
  const hub = eventHub();
  if (!messageHandler() || typeof hub?.post !== 'function') {
    throw SHELL_UNAVAILABLE;
  }
  try {
    return await hub.post(JSON.stringify(request));
  } catch (err) {
    // WebKit rejects with an Error when the native side drops the reply; keep the string contract.
    throw typeof err === 'string' ? err : String(err?.message ?? err);
  }
}

export async function post(request) {
  return decodeReply(await postRaw(request));
}

export function shellOp(op, args = {}) {
  return post({ kind: 'shell', op, args });
}
