// The page's storage when it is full, as jsdom's local storage refuses a
// write past its quota the way the web engine's does: the user is told
// which store could not be saved and why, nothing counts as saved, the old
// text stays as it was, and the first write after room is made goes out
// whole and clears the error.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createPersistedStore } from './persisted';
import { createDebouncedStorage } from './debouncedStorage';
import { pageStorage } from './storage';
import { createToastStore, type ToastStore } from './toasts';
import { createWriteFailures, type WriteFailures } from './writeFailures';

const FILLER = 'filler';

// Fills the storage until not one more unit fits.
function fillStorage(): void {
  let size = 8_000_000;
  let text = '';
  while (size >= 1) {
    try {
      localStorage.setItem(FILLER, text + 'x'.repeat(size));
      text += 'x'.repeat(size);
    } catch {
      size = Math.floor(size / 2);
    }
  }
}

let toasts: ToastStore;
let failures: WriteFailures;
const errorToasts = () => toasts.getState().toasts.filter((t) => t.kind === 'error').map((t) => t.message);

interface Settings { note: string; setNote(note: string): void }

beforeEach(() => {
  localStorage.clear();
  toasts = createToastStore();
  failures = createWriteFailures(toasts.getState().push);
});
afterEach(() => localStorage.clear());

describe('a full storage', () => {
  it.each([
    ['written at each change', false],
    ['written after a burst of changes', true],
  ])('a store %s: an error names it, the old text stays, the next write after room goes out', (_how, debounced) => {
    const key = 'zarnholt-settings';
    const { reportWriteFailure, reportWriteSuccess, isWriteFailing } = failures;
    const old = JSON.stringify({ state: { note: 'old' }, version: 0 });
    localStorage.setItem(key, old);
    const pending = debounced
      ? createDebouncedStorage(pageStorage()!, 300, { onWriteFailure: reportWriteFailure, onWriteSuccess: reportWriteSuccess })
      : null;
    const storage = pending ?? pageStorage()!;
    // As the program wires them: a store behind the held writes leaves the
    // reports to the storage, which learns each write's outcome.
    const reports = pending ? {} : { onWriteFailure: reportWriteFailure, onWriteSuccess: reportWriteSuccess };
    const { store, persistence } = createPersistedStore<Settings>(
      { key, version: 0 },
      (set) => ({ note: '', setNote: (note) => set({ note }) }),
      { storage, ...reports },
    );
    fillStorage();

    store.getState().setNote('a longer note than fits');
    store.getState().setNote('another note that does not fit');
    if (pending) expect(pending.flush()).toBe(false);
    expect(errorToasts()).toEqual(['Could not save settings: storage is full (kept until the program closes)']);
    expect(isWriteFailing(key)).toBe(true);
    expect(localStorage.getItem(key)).toBe(old);
    if (!debounced) expect(persistence.lastWritten()).toBe(old);
    expect(store.getState().note).toBe('another note that does not fit');

    localStorage.removeItem(FILLER);
    store.getState().setNote('written once there is room');
    if (pending) expect(pending.flush()).toBe(true);
    expect(JSON.parse(localStorage.getItem(key)!)).toEqual({ state: { note: 'written once there is room' }, version: 0 });
    expect(isWriteFailing(key)).toBe(false);
    expect(errorToasts()).toHaveLength(1);
  });
});
