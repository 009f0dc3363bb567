import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SMOOTH_SCROLL_MS, STREAM_QUIET_MS, ScrollWhileStreaming } from './scrollWhileStreaming';

describe('ScrollWhileStreaming', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  // Frames run only when the test says so, as on a page whose frames come
  // late; the widget's own frame work queues there too.
  function widget() {
    const set: number[] = [];
    let frames: (() => void)[] = [];
    const scroll = new ScrollWhileStreaming((ms) => void set.push(ms), {
      now: () => Date.now(),
      after(ms, run) {
        const timer = setTimeout(run, ms);
        return () => clearTimeout(timer);
      },
      frame(run) {
        frames.push(run);
        return () => void (frames = frames.filter((f) => f !== run));
      },
    });
    const frame = () => {
      const due = frames;
      frames = [];
      due.forEach((run) => run());
    };
    const queueFrame = (run: () => void) => void frames.push(run);
    return { scroll, set, frame, queueFrame };
  }

  it('turns smooth scrolling off at the first output and on again after a quiet moment', () => {
    const { scroll, set, frame } = widget();
    scroll.onOutput();
    scroll.onOutput();
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(STREAM_QUIET_MS - 1);
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(1);
    frame();
    expect(set).toEqual([0, SMOOTH_SCROLL_MS]);
    expect(scroll.streaming).toBe(false);
  });

  it('comes back only after the frame work queued before the quiet moment ended', () => {
    const { scroll, set, frame, queueFrame } = widget();
    scroll.onOutput();
    // A fit's scroll-area sync waits for a frame that comes late.
    const seenBySync: number[] = [];
    queueFrame(() => void seenBySync.push(set.at(-1)!));
    vi.advanceTimersByTime(STREAM_QUIET_MS * 2);
    expect(set).toEqual([0]);
    frame();
    expect(seenBySync).toEqual([0]);
    expect(set).toEqual([0, SMOOTH_SCROLL_MS]);
  });

  it('output between the quiet moment and its frame keeps it off', () => {
    const { scroll, set, frame } = widget();
    scroll.onOutput();
    vi.advanceTimersByTime(STREAM_QUIET_MS);
    scroll.onOutput();
    frame();
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(STREAM_QUIET_MS);
    frame();
    expect(set).toEqual([0, SMOOTH_SCROLL_MS]);
  });

  it('stays off while output keeps coming, however long it streams', () => {
    const { scroll, set, frame } = widget();
    for (let i = 0; i < 100; i++) {
      scroll.onOutput();
      vi.advanceTimersByTime(STREAM_QUIET_MS / 2);
    }
    expect(set).toEqual([0]);
    vi.advanceTimersByTime(STREAM_QUIET_MS);
    frame();
    expect(set).toEqual([0, SMOOTH_SCROLL_MS]);
    scroll.onOutput();
    expect(set).toEqual([0, SMOOTH_SCROLL_MS, 0]);
  });

  it('changes nothing more once the pane is gone', () => {
    const { scroll, set, frame } = widget();
    scroll.onOutput();
    vi.advanceTimersByTime(STREAM_QUIET_MS);
    scroll.dispose();
    vi.advanceTimersByTime(STREAM_QUIET_MS * 4);
    frame();
    expect(set).toEqual([0]);
  });
});
