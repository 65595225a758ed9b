// Best-effort writes: stored when the storage takes them, a console line and no throw when not.
import { describe, expect, it, vi } from 'vitest';
import { storeBestEffort } from './best_effort_store.js';

const refusing = (error) => ({
  setItem: () => {
    throw error;
  },
});

describe('storeBestEffort', () => {
  it('stores the value and says so', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(storeBestEffort('modelType', 'Halvetra', '[T]')).toBe(true);
    expect(localStorage.getItem('modelType')).toBe('Halvetra');
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    [
      'a full storage',
      new DOMException('The quota has been exceeded.', 'QuotaExceededError'),
      'The quota has been exceeded.',
    ],
    [
      'a storage refused to the page',
      new DOMException('Access is denied', 'SecurityError'),
      'Access is denied',
    ],
    ['a thrown text', 'storage gone', 'storage gone'],
  ])('%s: no throw, false, one console line naming the cause', (_name, error, cause) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(storeBestEffort('auth_user', '{}', '[T] 저장 실패:', refusing(error))).toBe(false);
    expect(warn.mock.calls).toEqual([['[T] 저장 실패:', cause]]);
  });

  it('a page whose storage cannot even be reached', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const blocked = vi.spyOn(globalThis, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    });
    const stored = storeBestEffort('vexil_user_id', 'user_1', '[T]');
    blocked.mockRestore();
    expect(stored).toBe(false);
    expect(warn).toHaveBeenCalledWith('[T]', 'The operation is insecure.');
  });
});
