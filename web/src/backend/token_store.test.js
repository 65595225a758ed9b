import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fake_shell.js';
import { FakeKeyring, lockedKeyringOps } from '../test/fake_keyring.js';

// Inside the shell the token goes through the credential store under account "auth_token".
describe('token store inside the shell', () => {
  async function freshStore(shell) {
    vi.resetModules();
    const bridge = await import('../shell/bridge.js');
    await bridge.loadBridge();
    return { store: await import('./token_store.js'), shell };
  }

  it('stores, reads and deletes through the credential store only', async () => {
    const ring = new FakeKeyring();
    const { store } = await freshStore(installFakeShell({ shell: ring.ops }));
    await store.storeToken('tok');
    expect(ring.get('auth_token')).toBe('tok');
    expect(store.tokenLastsThisRunOnly()).toBe(false);
    await expect(store.readToken()).resolves.toBe('tok');
    await store.deleteToken();
    expect(ring.has('auth_token')).toBe(false);
    await expect(store.readToken()).resolves.toBeNull();
    expect(localStorage.length).toBe(0);
  });

  it('a token left from an earlier run is found', async () => {
    const ring = new FakeKeyring([['auth_token', 'old']]);
    const { store } = await freshStore(installFakeShell({ shell: ring.ops }));
    await expect(store.readToken()).resolves.toBe('old');
  });

  it('a failing credential store keeps the session in memory for this run, without logging the token', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store } = await freshStore(installFakeShell({ shell: lockedKeyringOps }));
    await store.storeToken('tok-xyz');
    expect(store.tokenLastsThisRunOnly()).toBe(true);
    await expect(store.readToken()).resolves.toBe('tok-xyz');
    expect(JSON.stringify(warn.mock.calls)).not.toContain('tok-xyz');
    await store.deleteToken();
    expect(store.tokenLastsThisRunOnly()).toBe(false);
  });

  it('a token the store refused is not asked of it again: it would prompt anew, or give an older one', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    let asked = 0;
    const shell = installFakeShell({
      shell: {
        ...lockedKeyringOps,
        'credential.get': () => {
          asked += 1;
          return 'older-token';
        },
      },
    });
    const { store } = await freshStore(shell);
    await store.storeToken('tok-new');
    await expect(store.readToken()).resolves.toBe('tok-new');
    expect(asked).toBe(0);
  });
});
