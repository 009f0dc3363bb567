// The paced backdrop animation on a fake clock and a fake page visibility:
// it moves the animations only on its own ticks, to the clock's time, and a
// hidden page moves nothing and keeps no timer.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { realTimers } from '../../base/model/timers';
import type { Visibility } from '../../base/page/visibility';
import { paceAnimations, type SteppedAnimation } from './pacedAnimation';

function fakePage() {
  let hidden = false;
  const listeners = new Set<() => void>();
  const visibility: Visibility = {
    hidden: () => hidden,
    onVisible(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
  const show = (shown: boolean) => {
    hidden = !shown;
    if (shown) listeners.forEach((listener) => listener());
  };
  return { visibility, show, listeners };
}

// A CSS animation as the engine gives it: running until paused.
function animation() {
  const a = { paused: false, currentTime: null as number | null, pause: () => void (a.paused = true) };
  return a;
}

describe('the paced backdrop animation', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const start = (list: SteppedAnimation[], page = fakePage()) => {
    const stop = paceAnimations(() => list, 4, { timers: realTimers, visibility: page.visibility, now: () => Date.now() });
    return { stop, page };
  };

  it('pauses every animation at once and moves them all to the clock\'s time on each tick only', () => {
    const rings = [animation(), animation()];
    start(rings);
    expect(rings.map((a) => [a.paused, a.currentTime])).toEqual([[true, 0], [true, 0]]);
    vi.advanceTimersByTime(249);
    expect(rings.map((a) => a.currentTime)).toEqual([0, 0]);
    vi.advanceTimersByTime(1);
    expect(rings.map((a) => a.currentTime)).toEqual([250, 250]);
    vi.advanceTimersByTime(750);
    expect(rings.map((a) => a.currentTime)).toEqual([1000, 1000]);
  });

  it('takes an animation that appears later (a new class) on its next tick', () => {
    const list = [animation()];
    start(list);
    const late = animation();
    list.push(late);
    vi.advanceTimersByTime(250);
    expect([late.paused, late.currentTime]).toEqual([true, 250]);
  });

  it('moves nothing and keeps no timer while the page is hidden, and catches up when it shows', () => {
    const one = animation();
    const { page } = start([one]);
    vi.advanceTimersByTime(250);
    page.show(false);
    vi.advanceTimersByTime(250); // the tick that finds the page hidden
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10_000);
    expect(one.currentTime).toBe(250);
    page.show(true);
    expect(one.currentTime).toBe(10_500);
    vi.advanceTimersByTime(250);
    expect(one.currentTime).toBe(10_750);
  });

  it('starts no timer on a page hidden from the start', () => {
    const page = fakePage();
    page.show(false);
    const one = animation();
    start([one], page);
    expect([one.paused, vi.getTimerCount()]).toEqual([false, 0]);
    page.show(true);
    expect([one.paused, vi.getTimerCount()]).toEqual([true, 1]);
  });

  it('leaves no timer and no listener once stopped', () => {
    const one = animation();
    const { stop, page } = start([one]);
    stop();
    expect([vi.getTimerCount(), page.listeners.size]).toEqual([0, 0]);
    vi.advanceTimersByTime(1000);
    expect(one.currentTime).toBe(0);
  });
});
