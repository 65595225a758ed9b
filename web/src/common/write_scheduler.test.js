// When a scheduled write happens: after the next painted frame or the delay, whichever comes first,
// once for all changes meanwhile; at once when the page is hidden, left or the application ends;
// never for a value dropped meanwhile.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createWriteScheduler, flushWhenLeaving, WRITE_DELAY_MS } from './write_scheduler.js';
import { QUIT_EVENT } from '../shell/quit.js';

// Frames under the test's control: paint() runs what waits for the next painted frame.
function fakeFrames() {
  let waiting = [];
  return {
    afterPaint(fn) {
      waiting.push(fn);
      return () => {
        waiting = waiting.filter((f) => f !== fn);
      };
    },
    paint() {
      const due = waiting;
      waiting = [];
      due.forEach((fn) => fn());
    },
    count: () => waiting.length,
  };
}

function setVisibility(state) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
}

describe('createWriteScheduler', () => {
  let frames;
  let write;
  let writes;
  beforeEach(() => {
    vi.useFakeTimers();
    frames = fakeFrames();
    write = vi.fn();
    writes = createWriteScheduler(write, { afterPaint: frames.afterPaint });
  });
  afterEach(() => vi.useRealTimers());

  it('writes the latest of the changes made before the frame, once', () => {
    writes.schedule('a');
    writes.schedule('b');
    writes.schedule('c');
    expect(write).not.toHaveBeenCalled();
    frames.paint();
    vi.advanceTimersByTime(WRITE_DELAY_MS * 3);
    expect(write.mock.calls).toEqual([['c']]);
    expect(writes.waiting()).toBe(false);
  });

  it('writes after the delay where no frame is painted, and the late frame writes nothing', () => {
    writes.schedule('a');
    vi.advanceTimersByTime(WRITE_DELAY_MS - 1);
    expect(write).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(write.mock.calls).toEqual([['a']]);
    expect(frames.count()).toBe(0);
    frames.paint();
    expect(write).toHaveBeenCalledTimes(1);
  });

  it('starts a new race for a change made after a write', () => {
    writes.schedule('a');
    frames.paint();
    writes.schedule('b');
    expect(writes.waiting()).toBe(true);
    vi.advanceTimersByTime(WRITE_DELAY_MS);
    expect(write.mock.calls).toEqual([['a'], ['b']]);
  });

  it('writes what waits at once on flush, and nothing when nothing waits', () => {
    writes.flush();
    expect(write).not.toHaveBeenCalled();
    writes.schedule('a');
    writes.flush();
    expect(write.mock.calls).toEqual([['a']]);
    frames.paint();
    vi.advanceTimersByTime(WRITE_DELAY_MS);
    writes.flush();
    expect(write).toHaveBeenCalledTimes(1);
  });

  it('never writes a value dropped meanwhile, and writes the next change', () => {
    writes.schedule('old');
    writes.drop();
    frames.paint();
    vi.advanceTimersByTime(WRITE_DELAY_MS);
    writes.flush();
    expect(write).not.toHaveBeenCalled();
    writes.schedule('new');
    vi.advanceTimersByTime(WRITE_DELAY_MS);
    expect(write.mock.calls).toEqual([['new']]);
  });
});

describe('flushWhenLeaving', () => {
  afterEach(() => setVisibility('visible'));

  it.each([
    [
      'the page is hidden',
      () => (setVisibility('hidden'), document.dispatchEvent(new Event('visibilitychange'))),
      1,
    ],
    ['the page is shown again', () => document.dispatchEvent(new Event('visibilitychange')), 0],
    ['the page is left', () => window.dispatchEvent(new Event('pagehide')), 1],
    ['the application ends', () => window.dispatchEvent(new Event(QUIT_EVENT)), 1],
  ])('when %s, flushes %i time(s)', (_, happen, times) => {
    const flush = vi.fn();
    const stop = flushWhenLeaving(flush);
    happen();
    expect(flush).toHaveBeenCalledTimes(times);
    stop();
    happen();
    expect(flush).toHaveBeenCalledTimes(times);
  });

  it('hears the event the shell dispatches before the application ends', () => {
    const script = readFileSync(resolve(process.cwd(), '../src/shell/before_quit.js'), 'utf8');
    const flush = vi.fn();
    const stop = flushWhenLeaving(flush);
    new Function(script)();
    stop();
    expect(flush).toHaveBeenCalledTimes(1);
  });
});
