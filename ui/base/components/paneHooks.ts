// React bindings of the pane status store and the shared ticker: a pane
// reads only its own record, so one pane's status change re-renders only
// what shows that pane.

import { useCallback, useSyncExternalStore } from 'react';
import { useSlice } from './useSlice';
import { paneStatus, statusOf, type PaneStatusRecord } from '../model/paneStatusStore';
import { createTicker, type Ticker } from '../model/ticker';
import { realTimers } from '../model/timers';
import { pageHidden } from '../page/visibility';

// The page's one ticker: a tick while the page is hidden wakes nobody.
const sharedTicker: Ticker = createTicker(realTimers, pageHidden);

export const usePaneTelemetry = (id: string): PaneStatusRecord | undefined => useSlice(paneStatus, (s) => s.byId[id]);

export const useEffectiveStatus = (id: string, fallback?: string): string =>
  useSlice(paneStatus, (s) => statusOf(s.byId, id, fallback));

// The time now, read at every render; while `active` the shared 1 s timer
// renders the caller again on each tick.
export function useTickingNow(active: boolean, ticker: Ticker = sharedTicker): number {
  const subscribe = useCallback((onTick: () => void) => (active ? ticker.subscribe(onTick) : () => {}), [active, ticker]);
  useSyncExternalStore(subscribe, () => (active ? ticker.ticks() : 0));
  return Date.now();
}
