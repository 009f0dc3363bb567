// The shared pollers behind the header badges and the terminal's branch
// chip, on fake timers and a page whose visibility the test switches.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPollerRegistry, type PaneLocation } from './pollerRegistry';

interface Call { location: PaneLocation; resolve(v: string | null): void; reject(e: unknown): void }

function setup(intervalMs = 4000) {
  const calls: Call[] = [];
  let hidden = false;
  const visible = new Set<() => void>();
  const registry = createPollerRegistry<string | null>({
    intervalMs,
    initial: null,
    fetch: (location) => new Promise((resolve, reject) => void calls.push({ location, resolve, reject })),
    hidden: () => hidden,
    onVisible(listener) {
      visible.add(listener);
      return () => visible.delete(listener);
    },
    timers: { setInterval: (run, ms) => setInterval(run, ms), clearInterval: (t) => clearInterval(t as ReturnType<typeof setInterval>) },
  });
  return {
    registry,
    calls,
    visibleListeners: visible,
    hide: () => { hidden = true; },
    show: () => { hidden = false; visible.forEach((l) => l()); },
  };
}

const flush = () => vi.advanceTimersByTimeAsync(0);
const repo: PaneLocation = { cwd: '/w/repo', shell: 'bash', distro: null };

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('poller registry', () => {
  it('polls one folder once per interval however many panes watch it, and answers newcomers at once', async () => {
    const { registry, calls } = setup();
    const a = vi.fn();
    const b = vi.fn();
    registry.subscribe(repo, a);
    registry.subscribe({ cwd: '/w/repo', shell: 'bash' }, b);
    expect(calls).toHaveLength(1);
    expect(b).toHaveBeenCalledWith(null);
    calls[0]!.resolve('main');
    await flush();
    expect(a).toHaveBeenLastCalledWith('main');
    expect(b).toHaveBeenLastCalledWith('main');

    const late = vi.fn();
    registry.subscribe(repo, late);
    expect(late).toHaveBeenCalledWith('main');
    await vi.advanceTimersByTimeAsync(4000);
    expect(calls).toHaveLength(2);
    expect(registry.size()).toBe(1);
  });

  it('keeps one call in flight; polls skipped meanwhile are not made up', async () => {
    const { registry, calls } = setup();
    registry.subscribe(repo, () => {});
    await vi.advanceTimersByTimeAsync(12_000);
    expect(calls).toHaveLength(1);
    calls[0]!.resolve('main');
    await flush();
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(4000);
    expect(calls).toHaveLength(2);
  });

  it('tells subscribers only of changes; a rejected call clears the value once', async () => {
    const { registry, calls } = setup();
    const seen: (string | null)[] = [];
    registry.subscribe(repo, (v) => seen.push(v));
    calls[0]!.resolve('main');
    await vi.advanceTimersByTimeAsync(4000);
    calls[1]!.resolve('main');
    await vi.advanceTimersByTimeAsync(4000);
    calls[2]!.reject('no bridge');
    await vi.advanceTimersByTimeAsync(4000);
    calls[3]!.reject('no bridge');
    await flush();
    expect(seen).toEqual(['main', null]);
  });

  it('tells a first answer equal to the initial value, so a pane that left a repository clears its badge', async () => {
    const { registry, calls } = setup();
    let shown: string | null = null;
    const stop = registry.subscribe(repo, (v) => { shown = v; });
    calls[0]!.resolve('main');
    await flush();
    expect(shown).toBe('main');
    // The pane's folder changes: the hook moves to the new folder's entry.
    registry.subscribe({ cwd: '/w' }, (v) => { shown = v; });
    stop();
    calls[1]!.resolve(null);
    await flush();
    expect(shown).toBeNull();
  });

  it('makes no polls while the page is hidden and polls every entry at once when it shows again', async () => {
    const { registry, calls, hide, show } = setup();
    registry.subscribe(repo, () => {});
    registry.subscribe({ cwd: '/w/other' }, () => {});
    calls.forEach((c) => c.resolve('main'));
    await flush();
    hide();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(calls).toHaveLength(2);
    show();
    expect(calls.map((c) => c.location.cwd)).toEqual(['/w/repo', '/w/other', '/w/repo', '/w/other']);
  });

  it('drops an entry with its last subscriber and ignores its late answer', async () => {
    const { registry, calls, visibleListeners } = setup();
    const first = vi.fn();
    const stop = registry.subscribe(repo, first);
    stop();
    stop();
    expect(registry.size()).toBe(0);
    expect(visibleListeners.size).toBe(0);
    const second = vi.fn();
    registry.subscribe(repo, second);
    calls[0]!.resolve('stale');
    await vi.advanceTimersByTimeAsync(20_000);
    expect(first).not.toHaveBeenCalled();
    expect(second).not.toHaveBeenCalled();
    expect(calls).toHaveLength(2);
    calls[1]!.resolve('main');
    await flush();
    expect(second.mock.calls).toEqual([['main']]);
  });

  it('the CMake poller runs on its own interval', async () => {
    const { registry, calls } = setup(15_000);
    registry.subscribe(repo, () => {});
    calls[0]!.resolve(null);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
  });
});
