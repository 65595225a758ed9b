// Entries of the operating system's credential store, one per account name of this application.
import { shellOp } from './transport.js';

export const setSecret = (account, secret) => shellOp('credential.set', { account, secret });
// Resolves with the secret text, or null when the entry does not exist.
export const getSecret = (account) => shellOp('credential.get', { account });
export const deleteSecret = (account) => shellOp('credential.delete', { account });
