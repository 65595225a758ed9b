// Milestones of the page's start as User Timing marks, each set once per page after the frame that
// shows it has been painted: what the start benchmark reads to time a start from outside.
import { afterNextPaint } from './after_paint.js';

const marked = new Set();

export const MARKS = {
  signInForm: 'ulvo:sign-in-form',
  chatView: 'ulvo:chat-view',
  conversationList: 'ulvo:conversation-list',
};

export function markPainted(name) {
  if (marked.has(name) || typeof performance?.mark !== 'function') return;
  marked.add(name);
  afterNextPaint(() => performance.mark(name));
}
