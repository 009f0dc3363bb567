// The desktop's media widget: the now-playing record of the event
// "media:nowplaying" (null when nothing plays), the art a record without
// one keeps, and the elapsed time that counts on while a track plays.

export interface NowPlaying {
  title?: string;
  artist?: string;
  app?: string;
  art?: string;
  status?: string;
  position?: number;
  duration?: number;
  can_prev?: boolean;
  can_next?: boolean;
}

export const NOW_PLAYING_EVENT = 'media:nowplaying';

const text = (v: unknown) => (typeof v === 'string' ? v : undefined);
const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

// The event's payload as a record; anything that is not an object is null.
export function readNowPlaying(payload: unknown): NowPlaying | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  const p = payload as Record<string, unknown>;
  return {
    title: text(p.title), artist: text(p.artist), app: text(p.app), art: text(p.art), status: text(p.status),
    position: num(p.position), duration: num(p.duration), can_prev: p.can_prev === true, can_next: p.can_next === true,
  };
}

// A record without art, for the same title and artist as before, keeps the earlier art.
export function withKeptArt(next: NowPlaying | null, prev: NowPlaying | null): NowPlaying | null {
  if (!next || next.art || !prev?.art) return next;
  return next.title === prev.title && next.artist === prev.artist ? { ...next, art: prev.art } : next;
}

export const isPlaying = (np: NowPlaying | null): boolean => np?.status === 'playing';

// Seconds elapsed `ticks` seconds after the record arrived.
export function elapsedAfter(np: NowPlaying, ticks: number): number {
  const start = np.position ?? 0;
  const now = isPlaying(np) ? start + ticks : start;
  return np.duration !== undefined ? Math.min(now, np.duration) : now;
}

// Minutes and two-digit seconds ("3:07").
export const clockText = (secs: number): string => {
  const s = Math.max(0, Math.floor(secs));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
};
