// The about section's update check on its own: every state a user can meet,
// from the offer through the download to the restart, and the failures that
// send the user back to the check button.

import { describe, expect, it, vi } from 'vitest';
import type { Update, UpdateEvent } from '../../ipc/updater';
import { createUpdateCheck, type UpdateCheckState } from './updateCheck';

function offer(events: UpdateEvent[], outcome: Promise<void> = Promise.resolve()): Update {
  return {
    version: '1.2.0', currentVersion: '1.1.1', date: null, body: '', rawJson: {},
    async downloadAndInstall(onEvent) {
      for (const e of events) onEvent?.(e);
      return outcome;
    },
  };
}

const phaseOf = (s: UpdateCheckState) => [s.phase, s.error];

describe('update check', () => {
  it.each([
    ['an offer', () => Promise.resolve(offer([])), ['available', null]],
    ['none', () => Promise.resolve(null), ['upToDate', null]],
    ['a failure', () => Promise.reject('the release feed answered 503'), ['error', 'the release feed answered 503']],
  ] as const)('a check with %s', async (_name, check, expected) => {
    const updates = createUpdateCheck({ check, restart: vi.fn() });
    const pending = updates.check();
    expect(updates.store.getState().phase).toBe('checking');
    await pending;
    expect(phaseOf(updates.store.getState())).toEqual(expected);
  });

  it('checks once while a check runs, and can check again afterwards', async () => {
    let answer!: (u: Update | null) => void;
    const check = vi.fn(() => new Promise<Update | null>((resolve) => { answer = resolve; }));
    const updates = createUpdateCheck({ check, restart: vi.fn() });
    const first = updates.check();
    void updates.check();
    answer(null);
    await first;
    expect(check).toHaveBeenCalledOnce();
    const again = updates.check();
    answer(null);
    await again;
    expect(check).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['with a length', [{ event: 'Started', data: { contentLength: 400 } }, { event: 'Progress', data: { chunkLength: 100 } }], 25],
    ['past the length', [{ event: 'Started', data: { contentLength: 100 } }, { event: 'Progress', data: { chunkLength: 250 } }], 100],
    ['without a length', [{ event: 'Started', data: {} }, { event: 'Progress', data: { chunkLength: 100 } }], 0],
  ] as const)('download progress %s', async (_name, events, percent) => {
    let finish!: () => void;
    const update = offer(events as unknown as UpdateEvent[], new Promise<void>((resolve) => { finish = resolve; }));
    const restart = vi.fn(() => new Promise<void>(() => {}));
    const updates = createUpdateCheck({ check: () => Promise.resolve(update), restart });
    await updates.check();
    const installing = updates.install();
    expect([updates.store.getState().phase, updates.store.getState().percent]).toEqual(['downloading', percent]);
    finish();
    await vi.waitFor(() => expect(restart).toHaveBeenCalledOnce());
    expect([updates.store.getState().phase, updates.store.getState().percent]).toEqual(['installing', 100]);
    void installing;
  });

  it('"Finished" means installing; the restart comes after the call returns', async () => {
    const restart = vi.fn(() => new Promise<void>(() => {}));
    const update = offer([{ event: 'Started', data: { contentLength: 10 } }, { event: 'Finished' }], new Promise<void>(() => {}));
    const updates = createUpdateCheck({ check: () => Promise.resolve(update), restart });
    await updates.check();
    void updates.install();
    expect(updates.store.getState().phase).toBe('installing');
    await Promise.resolve();
    expect(restart).not.toHaveBeenCalled();
  });

  it.each([
    ['the install', () => Promise.reject('update signature does not match the configured key'), () => new Promise<void>(() => {}),
      'update signature does not match the configured key'],
    ['the restart', () => Promise.resolve(), () => Promise.reject('cannot restart: the program file /opt/zarn cannot be run'),
      'cannot restart: the program file /opt/zarn cannot be run'],
  ])('a failure of %s shows its text and returns to the check button', async (_name, outcome, restart, text) => {
    const updates = createUpdateCheck({ check: () => Promise.resolve(offer([], outcome())), restart });
    await updates.check();
    await updates.install();
    expect(phaseOf(updates.store.getState())).toEqual(['error', text]);
    expect(updates.store.getState().update).toBeNull();
  });

  it.each([
    ['kept', false, 'available', []],
    ['let go', true, 'installing', ['download', 'write pending', 'restart']],
  ] as const)('with unsaved edits %s, "Update & restart" asks first', async (_name, yes, phase, steps) => {
    const done: string[] = [];
    const update = offer([]);
    update.downloadAndInstall = async () => void done.push('download');
    const updates = createUpdateCheck({
      check: () => Promise.resolve(update),
      restart: () => { done.push('restart'); return new Promise<void>(() => {}); },
      mayRestart: () => yes,
      beforeRestart: () => void done.push('write pending'),
    });
    await updates.check();
    void updates.install();
    await vi.waitFor(() => expect(updates.store.getState().phase).toBe(phase));
    await Promise.resolve();
    expect(done).toEqual(steps);
  });
});
