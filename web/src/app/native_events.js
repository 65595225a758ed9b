// The window events the frame listens to, and what each does to the frame's state.
import { listenEvent } from '../shell/bridge.js';

// act: {setTokens, appendResponse, setView, openAbout, toggleSidebar, setOverlay}
export function frameEventHandlers(act) {
  return {
    'token-update': ({ payload }) => {
      const [input = 0, output = 0] = Array.isArray(payload) ? payload : [];
      act.setTokens({ input, output, total: input + output });
    },
    'tokens-final': ({ payload }) => {
      const [input = 0, output = 0, total = 0] = Array.isArray(payload) ? payload : [];
      act.setTokens({ input, output, total });
    },
    'streaming-content': ({ payload }) => {
      act.appendResponse(typeof payload === 'string' ? payload : String(payload ?? ''));
    },
    'menu-settings': () => act.setView('settings'),
    'menu-about': () => act.openAbout(),
    'menu-toggle-sidebar': () => act.toggleSidebar(),
    'menu-show-logs': () => act.setOverlay('logs'),
    'menu-show-terminal': () => act.setOverlay('terminal'),
  };
}

// Registers each listener on its own, so one refusal does not cost the others. Yields the
// functions that remove the registered ones.
export async function registerFrameListeners(handlers) {
  const stops = [];
  for (const [name, handler] of Object.entries(handlers)) {
    try {
      const stop = await listenEvent(name, handler);
      if (typeof stop === 'function') stops.push(stop);
    } catch (err) {
      console.warn(`[EVENTS] "${name}" 리스너 등록 실패:`, err);
    }
  }
  return stops;
}
