// The page's one output scheduler for all terminal panes, paced by the
// page's frames. A page that draws no frames (a hidden window) still moves
// output, a few times a second.

import { OutputScheduler, type FrameClock } from '../model/outputScheduler';

const HIDDEN_FRAME_MS = 100;

const pageFrames: FrameClock = {
  now: () => performance.now(),
  nextFrame(run) {
    let done = false;
    const once = () => {
      if (done) return;
      done = true;
      cancelAnimationFrame(frame);
      clearTimeout(timer);
      run();
    };
    const frame = requestAnimationFrame(once);
    const timer = setTimeout(once, HIDDEN_FRAME_MS);
  },
};

export const terminalOutput = new OutputScheduler(pageFrames);
