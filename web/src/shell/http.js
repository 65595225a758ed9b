// HTTP through the shell. Its allowed scope is empty, so the native side refuses every request;
// the interface uses the web view's own fetch. Kept so the refusal has one visible entry point.
import { shellOp } from './transport.js';

export function shellFetch(url, { method = 'GET', headers = {}, body = null } = {}) {
  return shellOp('http.fetch', { url, method, headers, body });
}
