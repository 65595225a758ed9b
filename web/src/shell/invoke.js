// Named native commands: the page side of the command table.
import { post } from './transport.js';

export function invoke(cmd, args = {}) {
  return post({ kind: 'invoke', cmd, args: args ?? {} });
}
