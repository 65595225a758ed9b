// The two native actions an answer can offer: applying its SEARCH/REPLACE patches through the
// launcher, and running its app-control script (only while the settings allow app control).
import { failureText } from '../common/failure_text.js';
import { bridgeAvailable, invokeCommand } from '../shell/bridge.js';
import { command } from '../shell/commands.js';
import { SHELL_UNAVAILABLE } from '../shell/transport.js';
import { shellWord } from './shell_word.js';

export const APP_CONTROL_OFF = '설정에서 Omni-Control(앱 제어)이 꺼져 있습니다';

const defaults = {
  invoke: (name, args) => invokeCommand(name, args),
  inShell: () => bridgeAvailable,
  alert: (text) => window.alert(text),
};

// Whether app control can run, and what stops it: 'desktop-only' outside the desktop window (the
// page in a browser has no terminal to run it), 'off' while the settings do not answer
// `enableOmniControl` true, else 'on'.
export async function appControlAvailability({ invoke, inShell } = defaults) {
  if (!inShell()) return 'desktop-only';
  try {
    const config = await invoke(command.load_config);
    return config?.enableOmniControl === true ? 'on' : 'off';
  } catch (err) {
    console.error('[APP-CONTROL] 설정 확인 실패:', err);
    return 'off';
  }
}

export async function appControlEnabled(deps = defaults) {
  return (await appControlAvailability(deps)) === 'on';
}

export async function applyAnswerPatch(text, deps = defaults) {
  const { invoke, inShell, alert } = { ...defaults, ...deps };
  try {
    if (!inShell()) throw SHELL_UNAVAILABLE;
    const lines = await invoke(command.apply_patch, { responseText: text });
    if (!Array.isArray(lines)) throw new TypeError('패치 결과 목록을 읽을 수 없습니다');
    alert(lines.join('\n'));
  } catch (err) {
    alert(`오류: ${failureText(err)}`);
  }
}

export function appControlCommand(script) {
  return `osascript -e ${shellWord(script)}`;
}

export async function runAppControl(script, deps = defaults) {
  const { invoke, inShell, alert } = { ...defaults, ...deps };
  try {
    if (!inShell()) throw SHELL_UNAVAILABLE;
    if (!(await appControlEnabled({ invoke, inShell }))) throw APP_CONTROL_OFF;
    const output = await invoke(command.execute_terminal_command, {
      command: appControlCommand(script),
    });
    alert(output ? `실행 결과:\n${output}` : '명령이 완료되었습니다.');
  } catch (err) {
    alert(`제어 실패: ${failureText(err)}`);
  }
}
