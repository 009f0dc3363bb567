// Notifications remove themselves after their duration, and a refused
// storage write shows one error until a write of that key works again.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createToastStore } from './toasts';
import { createWriteFailures } from './writeFailures';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('toasts', () => {
  it('push returns unique ids; entries leave after their duration or on dismiss', () => {
    const store = createToastStore();
    const a = store.getState().push('saved', 'success');
    const b = store.getState().push('slow', 'error', 5000);
    const c = store.getState().push('plain');
    expect(new Set([a, b, c]).size).toBe(3);
    expect(store.getState().toasts.map((t) => t.kind)).toEqual(['success', 'error', 'info']);
    store.getState().dismiss(c);
    vi.advanceTimersByTime(1600);
    expect(store.getState().toasts.map((t) => t.message)).toEqual(['slow']);
    vi.advanceTimersByTime(3400);
    expect(store.getState().toasts).toEqual([]);
  });

  it('a failing key shows one error until it is written again', () => {
    const toasts = createToastStore();
    const { reportWriteFailure, reportWriteSuccess, isWriteFailing } = createWriteFailures(toasts.getState().push);
    const quota = Object.assign(new Error('full'), { name: 'QuotaExceededError' });
    reportWriteFailure('zarnholt-saved-workspaces', quota);
    reportWriteFailure('zarnholt-saved-workspaces', quota);
    expect(toasts.getState().toasts).toEqual([expect.objectContaining({
      kind: 'error', message: expect.stringContaining('Could not save the workspace library: storage is full'),
    })]);
    expect(isWriteFailing('zarnholt-saved-workspaces')).toBe(true);
    reportWriteSuccess('zarnholt-saved-workspaces');
    expect(isWriteFailing('zarnholt-saved-workspaces')).toBe(false);
  });
});
