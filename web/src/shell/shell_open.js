// Opening an address in the system's default handler. The rule is checked here and again natively:
// the page must never hand file:, javascript: or custom schemes to the desktop.
import { shellOp } from './transport.js';

export const SHELL_OPEN_RULE = /^((mailto:\w+)|(tel:\w+)|(https?:\/\/\w+)).+/;

export function allowedToOpen(url) {
  return typeof url === 'string' && SHELL_OPEN_RULE.test(url);
}

export async function openExternal(url) {
  if (!allowedToOpen(url)) {
    throw `열 수 없는 주소입니다: ${String(url).slice(0, 200)}`;
  }
  return shellOp('shell.open', { url });
}
