// The credential store as the shell answers the page, kept in memory: the map holds account →
// secret, `ops` are the shell operations to hand to installFakeShell.
export class FakeKeyring extends Map {
  ops = {
    'credential.set': ({ account, secret }) => void this.set(account, secret),
    'credential.get': ({ account }) => this.get(account) ?? null,
    'credential.delete': ({ account }) => void this.delete(account),
  };
}

// A keyring that refuses every operation, as a locked one does, with the shell's text.
export const LOCKED_KEYRING_TEXT = 'keyring locked';
export const lockedKeyringOps = Object.freeze({
  'credential.set': () => {
    throw LOCKED_KEYRING_TEXT;
  },
  'credential.get': () => {
    throw LOCKED_KEYRING_TEXT;
  },
  'credential.delete': () => {
    throw LOCKED_KEYRING_TEXT;
  },
});
