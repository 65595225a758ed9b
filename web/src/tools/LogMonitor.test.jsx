// The simulated log: timing, the 100-entry limit, newest first, the draw of levels and messages,
// and the toggle. Fake timers and a seeded random source keep every run the same.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import LogMonitor from './LogMonitor.jsx';
import { LOG_LEVELS, LOG_MESSAGES, makeLogEntry, useLogMonitor } from './use_log_monitor.js';
import { seededRandom } from '../test/seeded_random.js';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 17, 9, 30, 0));
});

afterEach(() => {
  vi.useRealTimers();
});

const tick = (ms) => act(() => vi.advanceTimersByTime(ms));
const rows = () => [...document.querySelectorAll('.log-row')];

describe('one entry', () => {
  it.each([
    [0, 'INFO', LOG_MESSAGES[0]],
    [0.59, 'INFO', LOG_MESSAGES[2]],
    [0.6, 'WARN', LOG_MESSAGES[3]],
    [0.8, 'ERROR', LOG_MESSAGES[4]],
    [0.9999999, 'ERROR', LOG_MESSAGES[4]],
  ])('a draw of %s gives %s', (draw, level, message) => {
    const entry = makeLogEntry(7, () => draw);
    expect(entry).toEqual({ id: 7, timestamp: new Date().toLocaleTimeString(), level, message });
  });

  it('draws levels three INFO in five and messages evenly', () => {
    const random = seededRandom(20261217);
    const levels = {};
    const messages = {};
    for (let i = 0; i < 10000; i += 1) {
      const e = makeLogEntry(i, random);
      levels[e.level] = (levels[e.level] ?? 0) + 1;
      messages[e.message] = (messages[e.message] ?? 0) + 1;
    }
    expect(Object.keys(levels).sort()).toEqual(['ERROR', 'INFO', 'WARN']);
    expect(levels.INFO / 10000).toBeCloseTo(0.6, 1);
    expect(levels.WARN / 10000).toBeCloseTo(0.2, 1);
    expect(Object.keys(messages).sort()).toEqual([...LOG_MESSAGES].sort());
    Object.values(messages).forEach((n) => expect(n / 10000).toBeCloseTo(0.2, 1));
  });
});

describe('the running log', () => {
  it('adds one entry every 1500 ms, newest first', () => {
    const { result } = renderHook(() => useLogMonitor({ random: seededRandom(1) }));
    expect(result.current.running).toBe(true);
    expect(result.current.entries).toEqual([]);
    tick(1499);
    expect(result.current.entries).toHaveLength(0);
    tick(1);
    expect(result.current.entries).toHaveLength(1);
    tick(3000);
    expect(result.current.entries.map((e) => e.id)).toEqual([3, 2, 1]);
  });

  it('holds the newest 100 entries after 150 seconds and beyond', () => {
    const { result } = renderHook(() => useLogMonitor({ random: seededRandom(2) }));
    tick(150000);
    expect(result.current.entries).toHaveLength(100);
    expect(result.current.entries[0].id).toBe(100);
    tick(15000);
    expect(result.current.entries).toHaveLength(100);
    expect(result.current.entries[0].id).toBe(110);
    expect(result.current.entries[99].id).toBe(11);
  });

  it('stopping ends the timer and keeps the entries; starting begins again', () => {
    const { result } = renderHook(() => useLogMonitor({ random: seededRandom(3) }));
    tick(4500);
    act(() => result.current.toggle());
    expect(result.current.running).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
    tick(60000);
    expect(result.current.entries).toHaveLength(3);
    act(() => result.current.toggle());
    tick(1500);
    expect(result.current.entries).toHaveLength(4);
  });

  it('leaves no timer behind when the panel goes', () => {
    const { unmount } = renderHook(() => useLogMonitor());
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('the log panel', () => {
  it('shows rows with time, coloured level and message, and the toggle texts', () => {
    vi.spyOn(Math, 'random').mockImplementation(seededRandom(42));
    render(<LogMonitor />);
    expect(screen.getByText('실시간 로그 모니터')).toHaveStyle({ color: '#f97316' });
    const toggle = screen.getByRole('button', { name: '중지' });
    expect(toggle).toHaveStyle({ color: '#ef4444' });
    tick(1500 * 6);
    expect(rows()).toHaveLength(6);
    const colours = { INFO: '#60a5fa', WARN: '#fbbf24', ERROR: '#ef4444' };
    const start = new Date(2026, 11, 17, 9, 30, 0).getTime();
    rows().forEach((row, i) => {
      const [time, level, message] = row.children;
      // Newest first: the top row was made at the sixth tick.
      expect(time.textContent).toBe(new Date(start + 1500 * (6 - i)).toLocaleTimeString());
      expect(LOG_LEVELS).toContain(level.textContent);
      expect(level).toHaveStyle({ color: colours[level.textContent] });
      expect(LOG_MESSAGES).toContain(message.textContent);
    });
    fireEvent.click(toggle);
    const startButton = screen.getByRole('button', { name: '시작' });
    expect(startButton).toHaveStyle({ color: '#34c759' });
    tick(15000);
    expect(rows()).toHaveLength(6);
  });
});
