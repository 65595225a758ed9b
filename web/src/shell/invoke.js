// Named native commands: the page side of the command table.
import { post, postRaw } from './transport.js';

export function invoke(cmd, args = {}) {
  return post({ kind: 'invoke', cmd, args: args ?? {} });
}

// The reply undecoded (transport.js decodeReply): a large answer can be decoded off the page's
// main thread.
export function invokeRaw(cmd, args = {}) {
  return postRaw({ kind: 'invoke', cmd, args: args ?? {} });
}
