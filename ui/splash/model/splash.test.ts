import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Update, UpdateEvent } from '../../ipc/updater';
import { createSplash, progressText, type SplashDeps } from './splash';

const never = <T,>() => new Promise<T>(() => {});
const after = <T,>(ms: number, value: T) => new Promise<T>((r) => setTimeout(() => r(value), ms));

function offer(install: (onEvent: (e: UpdateEvent) => void) => Promise<void> = async () => {}): Update {
  return { version: '1.2.0', currentVersion: '1.1.1', date: null, body: 'notes', rawJson: {}, downloadAndInstall: (cb) => install(cb ?? (() => {})) };
}

function splash(over: Partial<SplashDeps> = {}) {
  let doneAt: number | null = null;
  const restart = vi.fn(async () => {});
  const deps: SplashDeps = {
    getVersion: async () => '1.1.1',
    isDebugBuild: async () => false,
    check: async () => null,
    restart,
    now: () => Date.now(),
    onDone: () => {
      expect(doneAt).toBeNull();
      doneAt = Date.now() - start;
    },
    ...over,
  };
  const start = Date.now();
  const s = createSplash(deps);
  s.mount();
  return { s, restart, doneAt: () => doneAt, state: () => s.store.getState() };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
});
afterEach(() => vi.useRealTimers());

describe('when the splash closes', () => {
  const rows: [string, Partial<SplashDeps>, number][] = [
    ['a debug build makes no check: the minimum, then the fade', { isDebugBuild: async () => true, check: (): Promise<null> => { throw new Error('checked'); } }, 1000],
    ['no update, answered at 50 ms', { check: () => after(50, null) }, 1000],
    ['no update, answered at 1,500 ms', { check: () => after(1500, null) }, 1800],
    ['a check that hangs is given up at 2,200 ms', { check: () => never() }, 2500],
    ['a failed check', { check: () => Promise.reject('could not reach the release feed') }, 1000],
    ['a debug query that hangs counts as no debug build', { isDebugBuild: () => never(), check: () => after(10, null) }, 1000],
  ];
  it.each(rows)('%s', async (_name, over, closedAt) => {
    const h = splash(over);
    await vi.advanceTimersByTimeAsync(closedAt - 1);
    expect(h.doneAt()).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(h.doneAt()).toBe(closedAt);
    await vi.advanceTimersByTimeAsync(10_000);
  });

  it('an update on offer keeps it up past the cap until Skip', async () => {
    const h = splash({ check: async () => offer() });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(h.state()).toMatchObject({ phase: 'available', fading: false, version: '1.1.1' });
    expect(h.doneAt()).toBeNull();
    h.s.skip();
    h.s.skip();
    await vi.advanceTimersByTimeAsync(300);
    expect(h.doneAt()).toBe(10_300);
  });
});

describe('Update now', () => {
  it('follows the progress, installs, pauses and restarts', async () => {
    let events: (e: UpdateEvent) => void = () => {};
    let finish: () => void = () => {};
    const h = splash({ check: async () => offer((cb) => { events = cb; return new Promise((r) => { finish = r; }); }) });
    await vi.advanceTimersByTimeAsync(10);
    void h.s.updateNow();
    expect(h.state().phase).toBe('downloading');
    events({ event: 'Started', data: { contentLength: 3_000_000 } });
    events({ event: 'Progress', data: { chunkLength: 1_500_000 } });
    expect(progressText(h.state())).toBe('1.5 / 3.0 MB · 50%');
    events({ event: 'Progress', data: { chunkLength: 2_000_000 } });
    expect(h.state().percent).toBe(100);
    events({ event: 'Finished' });
    expect(h.state()).toMatchObject({ phase: 'installing', downloaded: 3_000_000 });
    finish();
    await vi.advanceTimersByTimeAsync(699);
    expect(h.restart).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(h.restart).toHaveBeenCalledTimes(1);
    expect(progressText(h.state())).toBe('100%');
  });

  it('without a length it counts megabytes', async () => {
    let events: (e: UpdateEvent) => void = () => {};
    const h = splash({ check: async () => offer((cb) => { events = cb; return never(); }) });
    await vi.advanceTimersByTimeAsync(10);
    void h.s.updateNow();
    events({ event: 'Started', data: {} });
    events({ event: 'Progress', data: { chunkLength: 250_000 } });
    events({ event: 'Progress', data: { chunkLength: 250_000 } });
    expect(h.state()).toMatchObject({ total: 0, percent: 0 });
    expect(progressText(h.state())).toBe('0.5 MB');
  });

  it('a failed download keeps the offer with its error, and a retry can succeed', async () => {
    let attempt = 0;
    const h = splash({ check: async () => offer(async () => {
      attempt += 1;
      if (attempt === 1) throw 'the update\'s signature does not match its contents';
    }) });
    await vi.advanceTimersByTimeAsync(10);
    await h.s.updateNow();
    expect(h.state()).toMatchObject({ phase: 'available', error: 'the update\'s signature does not match its contents' });
    const second = h.s.updateNow();
    expect(h.state().error).toBeNull();
    await vi.advanceTimersByTimeAsync(700);
    await second;
    expect(h.restart).toHaveBeenCalledTimes(1);
  });

  it('a restart that fails shows why', async () => {
    const h = splash({ check: async () => offer(), restart: () => Promise.reject('cannot restart: the program file cannot be run') });
    await vi.advanceTimersByTimeAsync(10);
    const run = h.s.updateNow();
    await vi.advanceTimersByTimeAsync(700);
    await run;
    expect(h.state()).toMatchObject({ phase: 'available', error: 'cannot restart: the program file cannot be run' });
  });
});
