// The start of the frame besides the sign-in check: the settings, then the conversation list; the
// window-event listeners; the debug global.
import { useEffect } from 'react';
import { bridgeAvailable, invokeCommand } from '../shell/bridge.js';
import { command } from '../shell/commands.js';
import { installDebugTools } from '../voice/debug_tools.js';
import { frameEventHandlers, registerFrameListeners } from './native_events.js';
import { useLatest } from '../common/use_latest.js';
import { takeEarly } from './early_reads.js';

// The settings record, read from the shell (also begun early by the page's entry).
export const readConfig = () => invokeCommand(command.load_config);

const FRAME_ACTIONS = [
  'setTokens',
  'appendResponse',
  'setView',
  'openAbout',
  'toggleSidebar',
  'setOverlay',
];

// onSettings(config) applies a loaded settings record; loadList() reads the stored list;
// events: the actions of frameEventHandlers.
export function useStartup({ onSettings, loadList, events }) {
  const latest = useLatest({ onSettings, loadList, events });

  useEffect(() => {
    installDebugTools();
  }, []);

  useEffect(() => {
    let cancelled = false;

    (async () => {
      let config;
      try {
        config = await takeEarly('config', readConfig);
      } catch (err) {
        console.error('[CONFIG] load_config 실패:', err);
        return;
      }
      if (cancelled) return;
      if (config) latest.current.onSettings(config);
      latest.current.loadList();
    })();

    let stops = [];
    if (bridgeAvailable) {
      // Each event acts through the frame's current actions.
      const act = Object.fromEntries(
        FRAME_ACTIONS.map((name) => [
          name,
          (...args) => !cancelled && latest.current.events[name](...args),
        ]),
      );
      registerFrameListeners(frameEventHandlers(act)).then((registered) => {
        if (cancelled) registered.forEach((stop) => stop());
        else stops = registered;
      });
    } else {
      console.info('[EVENTS] 데스크톱 셸이 없어 창 이벤트를 받지 않습니다 (웹 모드).');
    }

    return () => {
      cancelled = true;
      stops.forEach((stop) => stop());
    };
  }, [latest]);
}
