// The prefetch of first-opened screens: one chunk at a time, each in an
// idle turn of its own; nothing while the page is hidden; a failing chunk
// does not stop the ones after it.

import { describe, expect, it } from 'vitest';
import { prefetchInTurn, type PrefetchDeps } from './prefetch';

function fakePage() {
  const idle: (() => void)[] = [];
  const shown: (() => void)[] = [];
  let hidden = false;
  const deps: PrefetchDeps = {
    whenIdle: (run) => void idle.push(run),
    isHidden: () => hidden,
    onShown: (run) => void shown.push(run),
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return {
    deps,
    hide: () => { hidden = true; },
    show: () => { hidden = false; for (const run of shown.splice(0)) run(); },
    async idleTurn() {
      const run = idle.shift();
      run?.();
      await settle();
      return run !== undefined;
    },
    pending: () => idle.length,
  };
}

describe('prefetchInTurn', () => {
  it('loads one chunk per idle turn, in order, and none before the first', async () => {
    const page = fakePage();
    const loaded: string[] = [];
    const loader = (name: string) => async () => { loaded.push(name); };
    const done = prefetchInTurn([loader('palette'), loader('settings'), loader('git')], page.deps);
    expect(loaded).toEqual([]);
    await page.idleTurn();
    expect(loaded).toEqual(['palette']);
    await page.idleTurn();
    expect(loaded).toEqual(['palette', 'settings']);
    await page.idleTurn();
    await page.idleTurn();
    await done;
    expect(loaded).toEqual(['palette', 'settings', 'git']);
    expect(page.pending()).toBe(0);
  });

  it('waits while the page is hidden and goes on once it is shown', async () => {
    const page = fakePage();
    const loaded: number[] = [];
    void prefetchInTurn([async () => { loaded.push(1); }, async () => { loaded.push(2); }], page.deps);
    await page.idleTurn();
    page.hide();
    await page.idleTurn();
    expect(loaded).toEqual([1]);
    expect(page.pending()).toBe(0);
    page.show();
    await page.idleTurn();
    expect(loaded).toEqual([1, 2]);
  });

  it('a chunk that fails, or throws at once, does not stop the rest', async () => {
    const page = fakePage();
    const loaded: string[] = [];
    const done = prefetchInTurn([
      () => Promise.reject(new Error('offline')),
      () => { throw new Error('bad'); },
      async () => { loaded.push('library'); },
    ], page.deps);
    while (await page.idleTurn()) { /* each turn */ }
    await done;
    expect(loaded).toEqual(['library']);
  });
});
