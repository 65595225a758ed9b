// Bridge loader: decides once whether the page runs inside the desktop shell and, if so, swaps the
// stubs below for the shell's operations. Everything else imports these live bindings.
import { shellPresent } from './transport.js';

export const WEB_MODE_WARNING =
  '[BRIDGE] ULVO 데스크톱 셸을 사용할 수 없습니다. 웹 모드로 실행합니다 (네이티브 기능 없음).';

export let bridgeAvailable = shellPresent();

// Stubs: in web mode every command call and every listen yields null.
export let invokeCommand = async () => null;
export let listenEvent = async () => null;

let loading = null;

// Resolves when the operations are in place (or the stubs stay). The entry waits for it before the
// first render, so start-up commands never hit a stub inside the shell.
export function loadBridge() {
  if (loading) {
    return loading;
  }
  loading = (async () => {
    if (!bridgeAvailable) {
      console.warn(WEB_MODE_WARNING);
      return false;
    }
    try {
      const [commands, events] = await Promise.all([import('./invoke.js'), import('./event.js')]);
      invokeCommand = (cmd, args = {}) => commands.invoke(cmd, args);
      listenEvent = async (name, handler) => events.listen(name, handler);
      return true;
    } catch (err) {
      bridgeAvailable = false;
      console.warn(WEB_MODE_WARNING, err);
      return false;
    }
  })();
  return loading;
}
