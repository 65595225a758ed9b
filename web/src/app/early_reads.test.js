// Reads begun before the first render: taken once, then read afresh; a failure reaches the taker.
import { describe, expect, it, vi } from 'vitest';
import { beginEarly, takeEarly } from './early_reads.js';

describe('early reads', () => {
  it('a begun read is taken once, later takes read afresh', async () => {
    const read = vi.fn().mockResolvedValueOnce('early').mockResolvedValueOnce('fresh');
    beginEarly('token', read);
    beginEarly('token', read); // already under way: not begun twice
    expect(read).toHaveBeenCalledTimes(1);
    await expect(takeEarly('token', read)).resolves.toBe('early');
    await expect(takeEarly('token', read)).resolves.toBe('fresh');
    expect(read).toHaveBeenCalledTimes(2);
  });

  it('nothing begun: the take reads itself', async () => {
    await expect(takeEarly('never-begun', () => Promise.resolve(7))).resolves.toBe(7);
  });

  it('a failed early read (a rejection or a throw) fails its taker, and is not reported before', async () => {
    const unhandled = vi.fn();
    process.on('unhandledRejection', unhandled);
    beginEarly('config', () => Promise.reject(new Error('no shell')));
    beginEarly('settings', () => {
      throw new Error('no bridge');
    });
    await new Promise((resolve) => setTimeout(resolve, 10));
    process.off('unhandledRejection', unhandled);
    expect(unhandled).not.toHaveBeenCalled();
    await expect(takeEarly('config', () => Promise.resolve('unused'))).rejects.toThrow('no shell');
    await expect(takeEarly('settings', () => Promise.resolve('unused'))).rejects.toThrow(
      'no bridge',
    );
  });
});
