// A stand-in desktop shell for page tests: the "ulvo" message handler plus the injected event hub
// (the real bootstrap script), answering requests through a table of handlers.
import bootstrapSource from '../shell/bootstrap.js?raw';

// Runs the start-up script as the shell does: a plain script, not a module.
export function runBootstrap() {
  new Function(bootstrapSource)();
  return window.__ULVO_SHELL__;
}

export function installEventHub() {
  delete window.__ULVO_SHELL__;
  return runBootstrap();
}

// commands: {name: (args) => value | Promise<value>}; a thrown value becomes the error text.
// shell: {op: (args) => value}; "event.emit" re-delivers like the native side does.
export function installFakeShell({ commands = {}, shell = {} } = {}) {
  const requests = [];
  const hub = installEventHub();
  async function answer(request) {
    if (request.kind === 'invoke') {
      const fn = commands[request.cmd];
      if (!fn) {
        throw `unknown command ${request.cmd}`;
      }
      return fn(request.args);
    }
    if (request.kind === 'shell') {
      if (request.op === 'event.emit' && !shell['event.emit']) {
        hub.deliver([[request.args.event, request.args.payload]]);
        return null;
      }
      const fn = shell[request.op];
      if (!fn) {
        throw `refused: ${request.op}`;
      }
      return fn(request.args);
    }
    throw 'bad request';
  }
  window.webkit = {
    messageHandlers: {
      ulvo: {
        // The hub posts {key, request}: the request as JSON text with the page's key.
        async postMessage(message) {
          const request = JSON.parse(message.request);
          requests.push(request);
          try {
            return JSON.stringify({ ok: (await answer(request)) ?? null });
          } catch (err) {
            return JSON.stringify({ err: String(err?.message ?? err) });
          }
        },
      },
    },
  };
  return {
    requests,
    emitNative(name, payload = null) {
      hub.deliver([[name, payload]]);
    },
    deliver(batch) {
      hub.deliver(batch);
    },
  };
}
