// The debug-build reset of the persisted state and the time-out around the
// question whether this is a debug build.

import { afterEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { debugStorageReset } from './startup';

afterEach(() => vi.useRealTimers());

function localWith(data: Record<string, string>) {
  const m = memoryStorage(data);
  return Object.assign(m, {
    get length() { return Object.keys(m.dump()).length; },
    key: (i: number) => Object.keys(m.dump())[i] ?? null,
  });
}
const keys = { 'zarnholt-settings': 's', 'zarnholt-workspaces': 'w', 'zarn-zoom': 'z', 'zarn-shortcuts': 'k' };

describe('debug storage reset', () => {
  it.each([
    // [what, is_debug_build answer, session flag before, keys left, flag after]
    ['a release build keeps everything', async () => false, null, Object.keys(keys), null],
    ['a new debug session clears only "zarnholt-" keys', async () => true, null, ['zarn-zoom', 'zarn-shortcuts'], '1'],
    ['a reload in the same debug session keeps the state', async () => true, '1', Object.keys(keys), '1'],
    ['a failed question counts as not debug', async () => { throw 'Command is_debug_build not found'; }, null, Object.keys(keys), null],
  ])('%s', async (_what, answer, flag, left, flagAfter) => {
    const local = localWith(keys);
    const session = memoryStorage(flag ? { 'zarnholt-debug-storage-reset': flag } : {});
    await debugStorageReset({ invoke: answer as never, local, session });
    expect(Object.keys(local.dump())).toEqual(left);
    expect(session.getItem('zarnholt-debug-storage-reset')).toBe(flagAfter);
  });

  it('a question that never answers delays the start by 1,500 ms at most', async () => {
    vi.useFakeTimers();
    const local = localWith(keys);
    const done = vi.fn();
    void debugStorageReset({ invoke: () => new Promise(() => {}), local, session: memoryStorage() }).then(done);
    await vi.advanceTimersByTimeAsync(1499);
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toHaveBeenCalledWith(false);
    expect(Object.keys(local.dump())).toEqual(Object.keys(keys));
  });
});
