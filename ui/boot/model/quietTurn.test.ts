// Background work waits until the user has left the page alone for the
// quiet time, and a key or click meanwhile starts the wait again.

import { describe, expect, it } from 'vitest';
import { whenQuiet, type QuietDeps } from './quietTurn';

function fakePage(lastInput: number) {
  let clock = 0;
  let input = lastInput;
  const timers: { at: number; run: () => void }[] = [];
  const idle: (() => void)[] = [];
  const deps: QuietDeps = {
    now: () => clock,
    lastInputAt: () => input,
    later: (run, ms) => void timers.push({ at: clock + ms, run }),
    idle: (run) => void idle.push(run),
  };
  return {
    deps,
    input: () => { input = clock; },
    // Moves the clock on, firing the timers due on the way.
    advance(ms: number) {
      const end = clock + ms;
      for (;;) {
        timers.sort((a, b) => a.at - b.at);
        const next = timers[0];
        if (!next || next.at > end) break;
        timers.shift();
        clock = next.at;
        next.run();
      }
      clock = end;
    },
    idleTurn: () => idle.shift()?.(),
    idlePending: () => idle.length,
  };
}

describe('whenQuiet', () => {
  it.each([
    ['no input for longer than the quiet time', -5000, 0],
    ['a key 500 ms before', -500, 1500],
  ])('after %s, runs in the first idle turn once the quiet time is over', (_name, lastInput, waitMs) => {
    const page = fakePage(lastInput);
    let ran = 0;
    whenQuiet(() => { ran += 1; }, 2000, page.deps);
    if (waitMs > 0) {
      page.advance(waitMs - 1);
      expect(page.idlePending()).toBe(0);
    }
    page.advance(1);
    expect(ran).toBe(0);
    page.idleTurn();
    expect(ran).toBe(1);
  });

  it('a click while the idle turn is awaited starts the quiet time again', () => {
    const page = fakePage(-5000);
    let ran = 0;
    whenQuiet(() => { ran += 1; }, 2000, page.deps);
    page.advance(100);
    page.input();
    page.idleTurn();
    expect(ran).toBe(0);
    page.advance(1999);
    expect(page.idlePending()).toBe(0);
    page.advance(1);
    page.idleTurn();
    expect(ran).toBe(1);
  });
});
