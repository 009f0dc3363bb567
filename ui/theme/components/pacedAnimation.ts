// The backdrop animation at a few frames a second, on a machine without a
// GPU. There the web engine paints the whole window in software and hands
// every frame to the window: tens of milliseconds of CPU in each process a
// frame, whatever moved. Left to the engine, an animation takes as many of
// those frames as it can draw. Paced, the layer's own CSS animations are
// paused and moved to the page clock's time from a timer, so each frame
// looks as the animation would at that moment; a hidden page moves nothing
// and the clock catches up when it shows again.

import { realTimers, type IntervalTimers } from '../../base/model/timers';
import { everyWhileShown, pageVisibility, type Visibility } from '../../base/page/visibility';

// Each frame costs the web process 50-90 ms and the program 20-30 ms of
// CPU here, by the machine's load; two a second keep the page near a
// tenth of one core.
export const PACED_FPS = 2;

export interface SteppedAnimation {
  pause(): void;
  currentTime: CSSNumberish | null;
}

// The CSS animations of `layer` and of the elements in it (the ripple's rings).
export const animationsIn = (layer: Element): SteppedAnimation[] =>
  [layer, ...layer.querySelectorAll('*')].flatMap((element) => element.getAnimations?.() ?? []);

export interface PaceDeps {
  timers: IntervalTimers;
  visibility: Visibility;
  now: () => number;
}

const realDeps = (): PaceDeps => ({ timers: realTimers, visibility: pageVisibility, now: () => performance.now() });

// Steps the `animations` every 1/fps s from now on; returns the
// stop, which leaves them paused.
export function paceAnimations(animations: () => Iterable<SteppedAnimation>, fps = PACED_FPS, deps: PaceDeps = realDeps()): () => void {
  const { timers, visibility, now } = deps;
  const startedAt = now();
  const step = () => {
    const time = now() - startedAt;
    for (const animation of animations()) {
      animation.pause();
      animation.currentTime = time;
    }
  };
  return everyWhileShown(1000 / fps, step, timers, visibility);
}
