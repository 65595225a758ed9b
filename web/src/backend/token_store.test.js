import { describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fake_shell.js';

// Inside the shell the token goes through the credential store under account "auth_token".
describe('token store inside the shell', () => {
  async function freshStore(shell) {
    vi.resetModules();
    const bridge = await import('../shell/bridge.js');
    await bridge.loadBridge();
    return { store: await import('./token_store.js'), shell };
  }

  function keyring() {
    const entries = new Map();
    return {
      entries,
      ops: {
        'credential.set': ({ account, secret }) => void entries.set(account, secret),
        'credential.get': ({ account }) => entries.get(account) ?? null,
        'credential.delete': ({ account }) => void entries.delete(account),
      },
    };
  }

  it('stores, reads and deletes through the credential store only', async () => {
    const ring = keyring();
    const { store } = await freshStore(installFakeShell({ shell: ring.ops }));
    await store.storeToken('tok');
    expect(ring.entries.get('auth_token')).toBe('tok');
    await expect(store.readToken()).resolves.toBe('tok');
    await store.deleteToken();
    expect(ring.entries.has('auth_token')).toBe(false);
    await expect(store.readToken()).resolves.toBeNull();
    expect(localStorage.length).toBe(0);
  });

  it('a token left from an earlier run is found', async () => {
    const ring = keyring();
    ring.entries.set('auth_token', 'old');
    const { store } = await freshStore(installFakeShell({ shell: ring.ops }));
    await expect(store.readToken()).resolves.toBe('old');
  });

  it('a failing credential store keeps the session in memory without logging the token', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const failing = {
      'credential.set': () => {
        throw 'keyring locked';
      },
      'credential.get': () => {
        throw 'keyring locked';
      },
    };
    const { store } = await freshStore(installFakeShell({ shell: failing }));
    await store.storeToken('tok-xyz');
    await expect(store.readToken()).resolves.toBe('tok-xyz');
    expect(JSON.stringify(warn.mock.calls)).not.toContain('tok-xyz');
  });
});
