// One shared 1-second timer for every elapsed-time display: it runs only
// while someone listens, and a tick while the page is hidden wakes nobody.

import type { IntervalTimers } from './timers';

export interface Ticker {
  subscribe(listener: () => void): () => void;
  listenerCount(): number;
  running(): boolean;
  // How many ticks have woken the listeners so far.
  ticks(): number;
}

export const TICK_MS = 1000;

export function createTicker(timers: IntervalTimers, isHidden: () => boolean): Ticker {
  const listeners = new Set<() => void>();
  let handle: unknown = null;
  let ticks = 0;
  const tick = () => {
    if (isHidden()) return;
    ticks += 1;
    for (const listener of [...listeners]) listener();
  };
  return {
    subscribe(listener) {
      // Each subscription is its own entry, so one component subscribing twice
      // still counts twice.
      const entry = () => listener();
      listeners.add(entry);
      if (handle === null) handle = timers.setInterval(tick, TICK_MS);
      return () => {
        if (!listeners.delete(entry)) return;
        if (listeners.size === 0 && handle !== null) {
          timers.clearInterval(handle);
          handle = null;
        }
      };
    },
    listenerCount: () => listeners.size,
    running: () => handle !== null,
    ticks: () => ticks,
  };
}
