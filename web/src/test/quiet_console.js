// The page logs what it does; tests that drive it whole keep that out of their output.
import { vi } from 'vitest';

export function silenceConsole() {
  for (const level of ['log', 'info', 'warn', 'error'])
    vi.spyOn(console, level).mockImplementation(() => {});
}
