// Shared polls of a folder's state (its git branch, whether it holds a CMake
// project): one entry and one timer per (folder, shell, distro) however many
// panes show it, at most one call in flight per entry, nothing while the
// page is hidden, and every entry at once when the page shows again.

import type { IntervalTimers } from './timers';

export interface PaneLocation { cwd: string; shell?: string | null; distro?: string | null }

type Subscriber<T> = (value: T) => void;

interface Entry<T> {
  location: PaneLocation;
  value: T;
  subscribers: Set<Subscriber<T>>;
  timer: unknown;
  inFlight: boolean;
  // No answer yet: the first one is told even when it equals the initial
  // value, since a subscriber that came from another folder still shows
  // that folder's value.
  answered: boolean;
}

export type Timers = IntervalTimers;

export interface PollerDeps<T> {
  intervalMs: number;
  // The value of a new entry, and of an entry whose call was rejected.
  initial: T;
  fetch(location: PaneLocation): Promise<T>;
  hidden(): boolean;
  // Calls `listener` each time the page becomes visible; returns the remover.
  onVisible(listener: () => void): () => void;
  timers: Timers;
}

export interface PollerRegistry<T> {
  subscribe(location: PaneLocation, subscriber: Subscriber<T>): () => void;
  // For tests and the benchmark: how many entries are live.
  size(): number;
}

export const locationKey = (l: PaneLocation): string => JSON.stringify([l.cwd, l.shell ?? '', l.distro ?? '']);

export function createPollerRegistry<T>(deps: PollerDeps<T>): PollerRegistry<T> {
  const entries = new Map<string, Entry<T>>();
  let stopVisible: (() => void) | null = null;

  const store = (key: string, entry: Entry<T>, value: T) => {
    // A result for an entry that was dropped (or dropped and made anew)
    // in the meantime belongs to no one.
    if (entries.get(key) !== entry || (entry.answered && Object.is(value, entry.value))) return;
    entry.answered = true;
    entry.value = value;
    entry.subscribers.forEach((s) => s(value));
  };

  const poll = (key: string) => {
    const entry = entries.get(key);
    if (!entry || entry.inFlight || deps.hidden()) return;
    entry.inFlight = true;
    deps.fetch(entry.location).then(
      (value) => store(key, entry, value),
      () => store(key, entry, deps.initial),
    ).finally(() => { entry.inFlight = false; });
  };

  return {
    subscribe(location, subscriber) {
      const key = locationKey(location);
      let entry = entries.get(key);
      if (entry) {
        entry.subscribers.add(subscriber);
        subscriber(entry.value);
      } else {
        entry = { location: { ...location }, value: deps.initial, subscribers: new Set([subscriber]), timer: null, inFlight: false, answered: false };
        entries.set(key, entry);
        entry.timer = deps.timers.setInterval(() => poll(key), deps.intervalMs);
        stopVisible ??= deps.onVisible(() => [...entries.keys()].forEach(poll));
        poll(key);
      }
      const own = entry;
      let done = false;
      return () => {
        if (done) return;
        done = true;
        own.subscribers.delete(subscriber);
        if (own.subscribers.size > 0 || entries.get(key) !== own) return;
        deps.timers.clearInterval(own.timer);
        entries.delete(key);
        if (entries.size === 0 && stopVisible) {
          stopVisible();
          stopVisible = null;
        }
      };
    },
    size: () => entries.size,
  };
}
