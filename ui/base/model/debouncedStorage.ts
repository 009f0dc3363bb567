// Storage that holds writes for a short while and writes the last text of
// each key at once: a layout drag changes the workspaces many times a
// second. Reads see the pending text. A flush (timer, page hide, Close)
// writes everything pending; a text whose write fails stays pending for the
// next flush, so nothing is dropped.

import type { KeyValueStorage } from './storage';
import { realTimers, type Timers } from './timers';

export interface DebouncedStorage extends KeyValueStorage {
  // Writes every pending text; true when nothing is left pending.
  flush(): boolean;
  pendingKeys(): string[];
}

export function createDebouncedStorage(
  base: KeyValueStorage,
  delayMs = 300,
  options: { timers?: Timers; onWriteFailure?: (key: string, error: unknown) => void; onWriteSuccess?: (key: string) => void } = {},
): DebouncedStorage {
  const timers = options.timers ?? realTimers;
  const pending = new Map<string, string>();
  let timer: unknown = null;

  const flush = (): boolean => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
    for (const [key, text] of [...pending]) {
      try {
        base.setItem(key, text);
        pending.delete(key);
        options.onWriteSuccess?.(key);
      } catch (e) {
        options.onWriteFailure?.(key, e);
      }
    }
    return pending.size === 0;
  };

  return {
    getItem: (key) => (pending.has(key) ? pending.get(key)! : base.getItem(key)),
    setItem(key, value) {
      pending.set(key, value);
      if (timer !== null) timers.clearTimeout(timer);
      timer = timers.setTimeout(flush, delayMs);
    },
    removeItem(key) {
      pending.delete(key);
      base.removeItem(key);
    },
    flush,
    pendingKeys: () => [...pending.keys()],
  };
}
