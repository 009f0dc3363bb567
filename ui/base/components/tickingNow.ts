// The page's shared 1 s ticker as a hook, for the parts that show how long a
// status has lasted.

import { useCallback, useSyncExternalStore } from 'react';
import { createTicker, type Ticker } from '../model/ticker';
import { realTimers } from '../model/timers';
import { pageHidden } from '../page/visibility';

// The page's one ticker: it holds no page state, only the timer its
// subscribers share, and a tick while the page is hidden wakes nobody.
const sharedTicker: Ticker = createTicker(realTimers, pageHidden);

// The time now, read at every render; while `active` the shared 1 s timer
// renders the caller again on each tick.
export function useTickingNow(active: boolean, ticker: Ticker = sharedTicker): number {
  const subscribe = useCallback((onTick: () => void) => (active ? ticker.subscribe(onTick) : () => {}), [active, ticker]);
  useSyncExternalStore(subscribe, () => (active ? ticker.ticks() : 0));
  return Date.now();
}
