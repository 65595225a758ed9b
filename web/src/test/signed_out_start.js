// The start of each test that renders the frame: a Korean user (jsdom says en-US; the product is
// Korean first), a quiet console, and no login token left by the test before.
import { afterEach, beforeEach, vi } from 'vitest';
import { deleteToken } from '../backend/token_store.js';
import { silenceConsole } from './quiet_console.js';

export function startEachTestSignedOut() {
  beforeEach(async () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('ko-KR');
    silenceConsole();
    await deleteToken();
  });
  afterEach(() => deleteToken());
}
