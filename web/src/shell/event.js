// Window events between page and shell: listen through the injected hub, emit through the channel.
import { eventHub, shellOp, SHELL_UNAVAILABLE } from './transport.js';

// handler receives {event, payload}; the returned function removes the listener (calling it twice is harmless).
export function listen(name, handler) {
  const hub = eventHub();
  if (!hub) {
    throw SHELL_UNAVAILABLE;
  }
  let id = hub.listen(name, handler);
  return () => {
    if (id !== null) {
      hub.unlisten(id);
      id = null;
    }
  };
}

// The native side re-delivers an emitted event to every listener of that name, this page's included.
export function emit(name, payload = null) {
  return shellOp('event.emit', { event: name, payload });
}
