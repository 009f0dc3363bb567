// The last playback position a synced media pane reported, shared within
// the page: the video backdrop follows it while it is fresh (under 2 s).
// The page's root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export const FRESH_MS = 2000;

export interface PlaybackClockState {
  time: number;
  paused: boolean;
  at: number;
  report(time: number, paused: boolean, now?: number): void;
}

export type PlaybackClockStore = StoreApi<PlaybackClockState>;

export const createPlaybackClock = (): PlaybackClockStore => createStore<PlaybackClockState>()((set) => ({
  time: 0,
  paused: true,
  at: 0,
  report: (time, paused, now = Date.now()) => set({ time, paused, at: now }),
}));

export const isFresh = (s: Pick<PlaybackClockState, 'at'>, now: number): boolean => s.at > 0 && now - s.at < FRESH_MS;
