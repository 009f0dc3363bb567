// The desktop's focus timer (kept in memory): seconds left, ticking once a
// second while running and stopping at 0.

import { createStore, type StoreApi } from 'zustand/vanilla';
import type { IntervalTimers } from '../../base/model/timers';

export const FOCUS_DEFAULT_SECS = 25 * 60;
export const FOCUS_PRESETS_MIN = [15, 25, 50] as const;

export interface FocusTimerState {
  secs: number;
  running: boolean;
  start(): void;
  pause(): void;
  toggle(): void;
  // Stops and sets the time left (default 25 minutes).
  reset(secs?: number): void;
}

export function createFocusTimer(timers: IntervalTimers): StoreApi<FocusTimerState> {
  let handle: unknown = null;
  const stopTicking = () => {
    if (handle !== null) timers.clearInterval(handle);
    handle = null;
  };
  return createStore<FocusTimerState>()((set, get) => ({
    secs: FOCUS_DEFAULT_SECS,
    running: false,
    start() {
      if (get().running || get().secs <= 0) return;
      set({ running: true });
      handle = timers.setInterval(() => {
        const secs = Math.max(0, get().secs - 1);
        if (secs === 0) stopTicking();
        set({ secs, running: secs > 0 });
      }, 1000);
    },
    pause() {
      stopTicking();
      set({ running: false });
    },
    toggle() {
      if (get().running) get().pause();
      else get().start();
    },
    reset(secs = FOCUS_DEFAULT_SECS) {
      stopTicking();
      set({ secs, running: false });
    },
  }));
}

const two = (n: number) => String(n).padStart(2, '0');

// "MM:SS" of the time left.
export const timerText = (secs: number): string => `${two(Math.floor(secs / 60))}:${two(secs % 60)}`;
