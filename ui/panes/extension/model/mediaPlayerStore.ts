// The floating media player that hosts the media-player extension: open or
// not, expanded or collapsed, and what its page last said it plays. Not
// persisted.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface MediaPlayerState {
  open: boolean;
  expanded: boolean;
  playing: boolean;
  count: number;
  // Closed: opens expanded. Open: flips between expanded and collapsed.
  toggle(): void;
  setExpanded(expanded: boolean): void;
  close(): void;
  setAudio(playing: boolean, count: number): void;
}

const closed = { open: false, expanded: false, playing: false, count: 0 };

export const createMediaPlayerStore = (): StoreApi<MediaPlayerState> =>
  createStore<MediaPlayerState>()((set, get) => ({
    ...closed,
    toggle: () => (get().open ? set({ expanded: !get().expanded }) : set({ open: true, expanded: true })),
    setExpanded: (expanded) => set({ expanded }),
    close: () => set({ ...closed }),
    setAudio: (playing, count) => set({ playing, count }),
  }));

export type PlayerMode = 'full' | 'mini' | 'bar';

export const playerMode = (expanded: boolean, desktop: boolean): PlayerMode => (expanded ? 'full' : desktop ? 'mini' : 'bar');

// What a message from the player's page asks for, or null for anything else.
export type PlayerRequest =
  | { type: 'audio-state'; playing: boolean; count: number }
  | { type: 'request-expand' }
  | { type: 'request-collapse' };

export function playerRequest(data: unknown): PlayerRequest | null {
  if (!data || typeof data !== 'object') return null;
  const d = data as Record<string, unknown>;
  if (d.source !== 'nimbrel') return null;
  if (d.type === 'audio-state') {
    const count = typeof d.count === 'number' && Number.isFinite(d.count) ? d.count : 0;
    return { type: 'audio-state', playing: d.playing === true, count };
  }
  if (d.type === 'request-expand' || d.type === 'request-collapse') return { type: d.type };
  return null;
}

// The two messages the host sends whenever the player opens or changes mode.
export const hostMessages = (mode: PlayerMode) => [
  { target: 'nimbrel', cmd: 'hostchrome', value: true },
  { target: 'nimbrel', cmd: 'mode', value: mode },
] as const;

// Sent at once and again after these delays, so a page still loading hears it.
export const HOST_MESSAGE_REPEATS_MS = [0, 400, 1200] as const;
