// When the conversation list reaches local storage: after the frame that shows a change, at once
// when the page is hidden or left or the application ends, and never after the list was cleared.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HISTORY_KEY } from './conversations.js';
import { useConversations } from './use_conversations.js';
import { QUIT_EVENT } from '../shell/quit.js';

const storedIds = () => JSON.parse(localStorage.getItem(HISTORY_KEY) ?? 'null')?.map((c) => c.id);

function setHidden(hidden) {
  Object.defineProperty(document, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
}

describe('storing the conversation list', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
  });
  afterEach(() => {
    vi.useRealTimers();
    setHidden(false);
  });

  function withTwoExchanges() {
    const hook = renderHook(() => useConversations());
    act(() => {
      hook.result.current.actions.fileExchange(null, 'first', 'answer 1');
    });
    return hook;
  }

  it('stores a change after the frame that shows it, changes within one frame once', () => {
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { result } = withTwoExchanges();
    const id = result.current.conversations[0].id;
    act(() => {
      result.current.actions.fileExchange(id, 'second', 'answer 2');
    });
    expect(storedIds()).toBeUndefined();
    act(() => vi.advanceTimersByTime(200));
    expect(storedIds()).toEqual([id]);
    expect(JSON.parse(localStorage.getItem(HISTORY_KEY))[0].messages).toHaveLength(4);
    expect(setItem.mock.calls.filter(([key]) => key === HISTORY_KEY)).toHaveLength(1);
    setItem.mockRestore();
  });

  it.each([
    [
      'the page is hidden',
      () => (setHidden(true), document.dispatchEvent(new Event('visibilitychange'))),
    ],
    ['the page is left', () => window.dispatchEvent(new Event('pagehide'))],
    ['the application ends', () => window.dispatchEvent(new Event(QUIT_EVENT))],
    ['the list unmounts', (hook) => hook.unmount()],
  ])('stores what waits at once when %s', (_, leave) => {
    const hook = withTwoExchanges();
    const id = hook.result.current.conversations[0].id;
    expect(storedIds()).toBeUndefined();
    act(() => leave(hook));
    expect(storedIds()).toEqual([id]);
  });

  it('hands out the same actions while the list changes', () => {
    const { result } = withTwoExchanges();
    const before = result.current.actions;
    const id = result.current.conversations[0].id;
    act(() => {
      before.fileExchange(id, 'second', 'answer 2');
    });
    act(() => before.remove(id));
    expect(result.current.conversations).toEqual([]);
    expect(result.current.actions).toBe(before);
  });

  it('a change waiting to be stored does not bring back a list cleared meanwhile', () => {
    const { result } = withTwoExchanges();
    act(() => result.current.actions.clearAll());
    act(() => vi.advanceTimersByTime(200));
    expect(localStorage.getItem(HISTORY_KEY)).toBeNull();
    expect(result.current.conversations).toEqual([]);
  });
});
