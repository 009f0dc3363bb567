// The page's visibility, for the timers and polls that rest while nobody
// can see the window.

import type { IntervalTimers } from '../model/timers';

export const pageHidden = (): boolean => typeof document !== 'undefined' && document.hidden;

export interface Visibility {
  hidden(): boolean;
  // Calls the listener each time the page shows again; returns the way to stop.
  onVisible(listener: () => void): () => void;
}

export const pageVisibility: Visibility = {
  hidden: pageHidden,
  onVisible(listener) {
    if (typeof document === 'undefined') return () => {};
    const handler = () => { if (!document.hidden) listener(); };
    document.addEventListener('visibilitychange', handler);
    return () => document.removeEventListener('visibilitychange', handler);
  },
};

// Calls `tick` at once and then every `ms` while the page is shown. A tick
// that finds the page hidden stops the timer instead, so a hidden page keeps
// none; the page showing again ticks at once and starts it again. Returns
// the stop.
export function everyWhileShown(ms: number, tick: () => void, timers: IntervalTimers, visibility: Visibility): () => void {
  let timer: unknown = null;
  const pause = () => {
    if (timer !== null) timers.clearInterval(timer);
    timer = null;
  };
  const step = () => {
    if (visibility.hidden()) pause();
    else tick();
  };
  const run = () => {
    step();
    if (timer === null && !visibility.hidden()) timer = timers.setInterval(step, ms);
  };
  const stopListening = visibility.onVisible(run);
  run();
  return () => {
    stopListening();
    pause();
  };
}
