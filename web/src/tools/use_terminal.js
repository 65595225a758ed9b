// State of the integrated terminal: its lines and one command per submitted input line.
import { useCallback, useState } from 'react';
import { command } from '../shell/commands.js';
import { invoke } from '../shell/invoke.js';
import { failureText } from '../common/failure_text.js';

export const TERMINAL_GREETING = Object.freeze([
  'ULVO Vexil Integrated Terminal v1.4.0',
  '시스템 에이전트와 통신할 준비가 되었습니다.',
]);

// Entries carry an id so React keeps each block even when two texts are equal.
let nextLineId = 1;
const entry = (text) => ({ id: nextLineId++, text });

export function useTerminal() {
  const [lines, setLines] = useState(() => TERMINAL_GREETING.map(entry));
  const append = useCallback((text) => setLines((list) => [...list, entry(text)]), []);

  // Each command runs in a fresh shell; answers are appended in the order they arrive, so a
  // later quick command may print before an earlier slow one.
  const submit = useCallback(
    async (input) => {
      const commandLine = input.trim();
      if (commandLine === '') return false;
      append(`\n> ${commandLine}`);
      try {
        const output = await invoke(command.execute_terminal_command, { command: commandLine });
        append(typeof output === 'string' ? output : String(output ?? ''));
      } catch (err) {
        append(`[ERROR] ${failureText(err)}`);
      }
      return true;
    },
    [append],
  );

  return { lines, submit };
}
