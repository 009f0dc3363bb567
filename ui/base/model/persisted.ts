// The persisted-store helper. A store's persisted part is kept under one key
// as the text {"state": ..., "version": n}. At creation the text is read
// once: the same version is merged over the defaults one level deep, another
// version goes through the store's migration (or is dropped with a console
// error when it has none), and the store's load-time repair runs last. A
// migrated or repaired state is written back at once; after that every
// change that alters the persisted part is written.
//
// Stored text that cannot be used (unparseable, of the wrong shape, of
// another version with no migration, or one whose migration throws) is
// copied to a side key before anything is written over it, and the store
// starts from its defaults; the log names the store and `onReset` tells the
// caller where the old text is.
//
// A write that fails (storage full) is never taken as saved: the failure is
// reported, the state stays in memory and the next change tries again.

import { createStore, type StateCreator, type StoreApi } from 'zustand/vanilla';
import type { KeyValueStorage } from './storage';

export type StoredState = Record<string, unknown>;

export interface PersistSpec<S> {
  key: string;
  version: number;
  // The members to store; default: every member that is not a function.
  partialize?: (state: S) => StoredState;
  // Stored state of another version → state to merge over the defaults.
  migrate?: (state: StoredState, version: number) => StoredState;
  // Runs after every load, whatever the version (mends current data too).
  repair?: (state: S) => S;
}

export interface PersistDeps {
  storage: KeyValueStorage | null;
  onWriteFailure?: (key: string, error: unknown) => void;
  onWriteSuccess?: (key: string) => void;
  logError?: (message: string) => void;
  logWarn?: (message: string) => void;
  // The stored text of `key` could not be used; it is kept under `keptUnder`.
  onReset?: (key: string, keptUnder: string) => void;
}

export interface LoadResult<S> {
  state: S;
  // What was under the key, when it was usable (same version or migrated).
  usableText: string | null;
  migrated: boolean;
  // What was under the key when it could not be used.
  unusableText?: string;
}

// Where unusable text of `key` is kept: the first side key that is free or
// already holds this very text, so an earlier reset's text is never replaced.
export function sideKeyFor(storage: KeyValueStorage, key: string, text: string): string {
  for (let n = 1; ; n++) {
    const side = n === 1 ? `${key}.unreadable` : `${key}.unreadable.${n}`;
    const held = storage.getItem(side);
    if (held === null || held === text) return side;
  }
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export function dataMembers<S>(state: S): StoredState {
  const out: StoredState = {};
  for (const [k, v] of Object.entries(state as object)) if (typeof v !== 'function') out[k] = v;
  return out;
}

export function serialise<S>(spec: PersistSpec<S>, state: S): string {
  const part = spec.partialize ? spec.partialize(state) : dataMembers(state);
  return JSON.stringify({ state: part, version: spec.version });
}

// One level deep; a stored member never replaces an operation of the store.
function mergeOver<S>(defaults: S, stored: StoredState): S {
  const out: Record<string, unknown> = { ...(defaults as object) };
  for (const [k, v] of Object.entries(stored)) {
    if (typeof out[k] === 'function') continue;
    out[k] = v;
  }
  return out as S;
}

export function loadState<S>(defaults: S, spec: PersistSpec<S>, deps: PersistDeps): LoadResult<S> {
  const repair = (s: S) => (spec.repair ? spec.repair(s) : s);
  const fallback = (): LoadResult<S> => ({ state: repair(defaults), usableText: null, migrated: false });
  if (!deps.storage) return fallback();
  let text: string | null;
  try {
    text = deps.storage.getItem(spec.key);
  } catch (e) {
    deps.logError?.(`stored state of "${spec.key}" cannot be read: ${String(e)}; using defaults`);
    return fallback();
  }
  if (text === null) return fallback();
  const unusable = (why: string): LoadResult<S> => {
    deps.logError?.(`stored state of "${spec.key}" ${why}; using defaults`);
    return { ...fallback(), unusableText: text };
  };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return unusable('is not whole JSON text');
  }
  if (!isRecord(parsed)) return unusable('is not an object');
  if (parsed.state !== undefined && !isRecord(parsed.state)) return unusable('has a state that is not an object');
  if (parsed.version !== undefined && !Number.isInteger(parsed.version)) return unusable('has a version that is not a number');
  const state = isRecord(parsed.state) ? parsed.state : {};
  const version = typeof parsed.version === 'number' ? parsed.version : 0;
  if (version === spec.version) {
    return { state: repair(mergeOver(defaults, state)), usableText: text, migrated: false };
  }
  if (!spec.migrate) return unusable(`has version ${version}, expected ${spec.version}, and cannot be migrated`);
  let migrated: StoredState;
  try {
    migrated = spec.migrate(state, version);
  } catch (e) {
    return unusable(`could not be migrated from version ${version}: ${String(e)}`);
  }
  return { state: repair(mergeOver(defaults, isRecord(migrated) ? migrated : {})), usableText: text, migrated: true };
}

export interface Persistence {
  // Writes the current state now (used after a change that must not wait).
  writeNow(): boolean;
  // The text last written successfully (null before the first write).
  lastWritten(): string | null;
  detach(): void;
}

// Attaches writing to an existing store. `loaded` is the result the store
// was created from, so the write-back decision sees what was on disk.
export function attachPersistence<S>(
  store: StoreApi<S>,
  spec: PersistSpec<S>,
  deps: PersistDeps,
  loaded: LoadResult<S>,
): Persistence {
  let last: string | null = loaded.usableText;
  let warned = false;
  // The unusable text still to be copied aside; nothing is written over it
  // until the copy is stored.
  let toKeep = loaded.unusableText ?? null;
  const keepAside = (storage: KeyValueStorage): void => {
    const side = sideKeyFor(storage, spec.key, toKeep!);
    storage.setItem(side, toKeep!);
    toKeep = null;
    deps.onReset?.(spec.key, side);
  };
  if (toKeep !== null && deps.storage) {
    try {
      keepAside(deps.storage);
    } catch (e) {
      deps.onWriteFailure?.(spec.key, e);
    }
  }
  const write = (text: string): boolean => {
    if (!deps.storage) {
      if (!warned) deps.logWarn?.(`local storage unavailable; "${spec.key}" is kept in memory only`);
      warned = true;
      return false;
    }
    try {
      if (toKeep !== null) keepAside(deps.storage);
      deps.storage.setItem(spec.key, text);
    } catch (e) {
      deps.onWriteFailure?.(spec.key, e);
      return false;
    }
    last = text;
    deps.onWriteSuccess?.(spec.key);
    return true;
  };
  const initial = serialise(spec, store.getState());
  if (loaded.usableText !== null && (loaded.migrated || initial !== loaded.usableText)) write(initial);
  const unsubscribe = store.subscribe((state) => {
    const text = serialise(spec, state);
    if (text !== last) write(text);
  });
  return {
    writeNow: () => write(serialise(spec, store.getState())),
    lastWritten: () => last,
    detach: unsubscribe,
  };
}

export interface PersistedStore<S> {
  store: StoreApi<S>;
  persistence: Persistence;
}

export function createPersistedStore<S>(
  spec: PersistSpec<S>,
  initializer: StateCreator<S, [], []>,
  deps: PersistDeps,
): PersistedStore<S> {
  let loaded: LoadResult<S> | undefined;
  const store = createStore<S>()((set, get, api) => {
    loaded = loadState(initializer(set, get, api), spec, deps);
    return loaded.state;
  });
  return { store, persistence: attachPersistence(store, spec, deps, loaded!) };
}
