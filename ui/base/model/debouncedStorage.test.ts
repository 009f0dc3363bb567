// The debounced storage under a layout drag: coalescing, reads of pending
// text, the flush a page hide or Close triggers, and failed writes that stay
// pending instead of being dropped.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDebouncedStorage } from './debouncedStorage';
import { memoryStorage } from './storage';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('debounced storage', () => {
  it('writes the last text of a burst once, 300 ms after the last write', () => {
    const base = memoryStorage();
    const setItem = vi.spyOn(base, 'setItem');
    const s = createDebouncedStorage(base, 300);
    for (let i = 0; i < 20; i += 1) {
      s.setItem('k', `v${i}`);
      vi.advanceTimersByTime(50);
    }
    expect(setItem).not.toHaveBeenCalled();
    expect(s.getItem('k')).toBe('v19');
    vi.advanceTimersByTime(250);
    expect(setItem.mock.calls).toEqual([['k', 'v19']]);
    expect(s.pendingKeys()).toEqual([]);
  });

  it.each([
    // [what, steps, stored value after, pending after]
    ['a flush 100 ms after a change writes it at once', (s: ReturnType<typeof createDebouncedStorage>) => {
      s.setItem('k', 'new'); vi.advanceTimersByTime(100); s.flush();
    }, 'new', []],
    ['a removal drops the pending text and the stored one', (s: ReturnType<typeof createDebouncedStorage>) => {
      s.setItem('k', 'new'); s.removeItem('k'); vi.advanceTimersByTime(400);
    }, null, []],
  ])('%s', (_what, steps, value, pending) => {
    const base = memoryStorage({ k: 'old' });
    const s = createDebouncedStorage(base, 300);
    steps(s);
    expect(base.getItem('k')).toBe(value);
    expect(s.pendingKeys()).toEqual(pending);
  });

  it('a write the storage refuses stays pending, is reported, and goes out with the next flush', () => {
    const base = memoryStorage();
    let full = true;
    const refusing = { ...base, setItem: (k: string, v: string) => { if (full) throw new Error('quota'); base.setItem(k, v); } };
    const failures: string[] = [];
    const s = createDebouncedStorage(refusing, 300, { onWriteFailure: (k) => failures.push(k) });
    s.setItem('k', 'v1');
    vi.advanceTimersByTime(300);
    expect(failures).toEqual(['k']);
    expect(s.getItem('k')).toBe('v1');
    full = false;
    expect(s.flush()).toBe(true);
    expect(base.getItem('k')).toBe('v1');
  });
});
