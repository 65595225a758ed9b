// Native dialogs: file and folder pickers, save location, message boxes.
import { shellOp } from './transport.js';

// Resolves with a path, a list of paths (multiple) or null when the user cancels.
export function open({ directory = false, multiple = false, title = '' } = {}) {
  return shellOp('dialog.open', { directory, multiple, title });
}

export function save({ title = '', defaultPath = '' } = {}) {
  return shellOp('dialog.save', { title, defaultPath });
}

function box(op) {
  return (message, { title = 'ULVO Vexil', kind = 'info' } = {}) =>
    shellOp(op, { message, title, kind });
}

export const message = box('dialog.message');
// ask and confirm resolve with a boolean.
export const ask = box('dialog.ask');
export const confirm = box('dialog.confirm');
