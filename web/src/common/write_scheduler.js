// Writes that wait until a change is on screen: the latest value is written after the next painted
// frame, or after a short delay where no frame comes (a hidden window paints none), and at once when
// the page is hidden, left or the application ends.
import { afterNextPaint } from './after_paint.js';
import { QUIT_EVENT } from '../shell/quit.js';

export const WRITE_DELAY_MS = 100;

// write(value) is called with the latest scheduled value, once per frame or delay however many
// changes came meanwhile. Yields {schedule, flush, drop, waiting}:
// - schedule(value): value waits to be written; the first one starts the race of frame and delay;
// - flush(): writes what waits now (nothing when nothing waits);
// - drop(): forgets what waits (a value cleared meanwhile must not come back with a late write).
export function createWriteScheduler(write, { delayMs = WRITE_DELAY_MS, afterPaint } = {}) {
  const paint = afterPaint ?? (typeof requestAnimationFrame === 'function' ? afterNextPaint : null);
  let value;
  let isWaiting = false;
  let cancelRace = null;

  function stopRace() {
    cancelRace?.();
    cancelRace = null;
  }

  function flush() {
    stopRace();
    if (!isWaiting) return;
    const latest = value;
    isWaiting = false;
    value = undefined;
    write(latest);
  }

  function schedule(next) {
    value = next;
    if (isWaiting) return;
    isWaiting = true;
    const timer = setTimeout(flush, delayMs);
    const cancelPaint = paint ? paint(flush) : null;
    cancelRace = () => {
      clearTimeout(timer);
      cancelPaint?.();
    };
  }

  function drop() {
    stopRace();
    isWaiting = false;
    value = undefined;
  }

  return { schedule, flush, drop, waiting: () => isWaiting };
}

// Calls flush when the page is hidden, left, or told by the shell that the application ends.
// Yields the function that stops listening.
export function flushWhenLeaving(flush, win = window) {
  const doc = win.document;
  const whenHidden = () => {
    if (doc.visibilityState === 'hidden') flush();
  };
  win.addEventListener('pagehide', flush);
  win.addEventListener(QUIT_EVENT, flush);
  doc.addEventListener('visibilitychange', whenHidden);
  return () => {
    win.removeEventListener('pagehide', flush);
    win.removeEventListener(QUIT_EVENT, flush);
    doc.removeEventListener('visibilitychange', whenHidden);
  };
}
