// The page's list of native command names must be exactly the native table's.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { command, commandNames } from './commands.js';

// Vitest runs from web/.
const tablePath = resolve(process.cwd(), '../src/bridge/command_table.cpp');

function nativeNames() {
  const text = readFileSync(tablePath, 'utf8');
  return [...text.matchAll(/row<[^>]*>\(\s*"([a-z_]+)"/g)].map((m) => m[1]);
}

describe('native command names', () => {
  it('match the native command table one for one', () => {
    const native = nativeNames();
    expect(native.length).toBe(72);
    expect([...commandNames].sort()).toEqual([...native].sort());
    expect(new Set(commandNames).size).toBe(commandNames.length);
  });

  it('are reachable by their own name and nothing else', () => {
    expect(command.load_config).toBe('load_config');
    expect(Object.isFrozen(command)).toBe(true);
  });

  it.each(['loadConfig', 'load_confg', 'toString', '__proto__', ''])(
    'a name the table lacks (%j) throws where it is read',
    (name) => {
      expect(() => command[name]).toThrow(`unknown native command: ${name}`);
    },
  );
});
