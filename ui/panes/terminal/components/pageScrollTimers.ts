// The page's clock, timers and animation frames, as a terminal's switch of
// smooth scrolling around streamed output (model/scrollWhileStreaming.ts) uses them.

import type { ScrollTimers } from '../model/scrollWhileStreaming';

export const pageScrollTimers: ScrollTimers = {
  now: () => performance.now(),
  after(ms, run) {
    const timer = setTimeout(run, ms);
    return () => clearTimeout(timer);
  },
  frame(run) {
    const frame = requestAnimationFrame(run);
    return () => cancelAnimationFrame(frame);
  },
};
