import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SMOOTH_SCROLL_MS, STREAM_QUIET_MS, ScrollWhileStreaming } from './scrollWhileStreaming';

describe('ScrollWhileStreaming', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  function widget() {
    const set: number[] = [];
    const scroll = new ScrollWhileStreaming((ms) => void set.push(ms), {
      now: () => Date.now(),
      after(ms, run) {
        const timer = setTimeout(run, ms);
        return () => clearTimeout(timer);
      },
    });
    return { scroll, set };
  }

  it('turns smooth scrolling off at the first output and on again after a quiet moment', () => {
    const { scroll, set } = widget();
    scroll.onOutput();
    scroll.onOutput();
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(STREAM_QUIET_MS - 1);
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(1);
    expect(set).toEqual([0, SMOOTH_SCROLL_MS]);
    expect(scroll.streaming).toBe(false);
  });

  it('stays off while output keeps coming, however long it streams', () => {
    const { scroll, set } = widget();
    for (let i = 0; i < 100; i++) {
      scroll.onOutput();
      vi.advanceTimersByTime(STREAM_QUIET_MS / 2);
    }
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(STREAM_QUIET_MS);
    expect(set).toEqual([0, SMOOTH_SCROLL_MS]);
    scroll.onOutput();
    expect(set).toEqual([0, SMOOTH_SCROLL_MS, 0]);
  });

  it('changes nothing more once the pane is gone', () => {
    const { scroll, set } = widget();
    scroll.onOutput();
    scroll.dispose();
    vi.advanceTimersByTime(STREAM_QUIET_MS * 4);
    expect(set).toEqual([0]);
  });
});
