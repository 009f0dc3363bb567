// SavedWorkspaceLibrary: named snapshots of workspaces, newest save first,
// kept as "zarnholt-saved-workspaces". Entries hold whole snapshot texts, so
// the page's storage can run out: every operation says whether its result
// reached storage, and a caller reports success only when it did (the state
// stays in memory either way and the next change writes it again).

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, serialise, type PersistDeps, type PersistSpec } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { reasonText } from '../../base/model/writeFailures';
import type { IdSource } from '../../base/model/ids';
import { snapshotText } from '../../workspace/model/snapshot';
import type { Workspace } from '../../workspace/model/types';

export interface SavedWorkspace {
  id: string;
  name: string;
  savedAt: number;
  paneCount: number;
  data: string;
  color?: string;
}

export type WriteOutcome = { stored: true } | { stored: false; reason: string };

export interface LibraryState {
  saved: SavedWorkspace[];
  libraryOpen: boolean;
  save(name: string, data: string, paneCount: number, color?: string): WriteOutcome;
  remove(id: string): WriteOutcome;
  openLibrary(): void;
  closeLibrary(): void;
}

export interface LibraryEffects { newId: IdSource; now(): number }

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// Entries that are not entries (hand-edited or damaged storage) are dropped.
export function repairLibrary<S extends { saved: unknown }>(state: S): S {
  const list = Array.isArray(state.saved) ? state.saved : [];
  const saved = list.filter((e): e is SavedWorkspace =>
    isRecord(e) && typeof e.id === 'string' && typeof e.name === 'string' && typeof e.data === 'string');
  return saved.length === list.length && Array.isArray(state.saved) ? state : { ...state, saved };
}

export const librarySpec: PersistSpec<LibraryState> = {
  ...STORE_KEYS.savedWorkspaces,
  partialize: (s) => ({ saved: s.saved }),
  // The dialog starts closed at every start, whatever the stored text says.
  repair: (s) => ({ ...repairLibrary(s), libraryOpen: false }),
};

// Same name: the entry is replaced, keeps its id and, without a new colour,
// its colour; it moves to the front and the others keep their order.
export function savedWith(saved: readonly SavedWorkspace[], entry: Omit<SavedWorkspace, 'id'>, newId: IdSource): SavedWorkspace[] {
  const old = saved.find((e) => e.name === entry.name);
  const color = entry.color ?? old?.color;
  const next: SavedWorkspace = { id: old?.id ?? newId(), name: entry.name, savedAt: entry.savedAt, paneCount: entry.paneCount, data: entry.data };
  if (color) next.color = color;
  return [next, ...saved.filter((e) => e !== old)];
}

export function createLibraryStore(effects: LibraryEffects, deps: PersistDeps): StoreApi<LibraryState> {
  let lastFailure: unknown = null;
  const tracked: PersistDeps = {
    ...deps,
    onWriteFailure: (key, error) => {
      lastFailure = error;
      deps.onWriteFailure?.(key, error);
    },
  };
  let outcome: () => WriteOutcome = () => ({ stored: false, reason: 'not ready' });
  const { store, persistence } = createPersistedStore<LibraryState>(librarySpec, (set) => ({
    saved: [],
    libraryOpen: false,
    save(name, data, paneCount, color) {
      lastFailure = null;
      set((s) => ({ saved: savedWith(s.saved, { name, data, paneCount, savedAt: effects.now(), ...(color ? { color } : {}) }, effects.newId) }));
      return outcome();
    },
    remove(id) {
      lastFailure = null;
      set((s) => ({ saved: s.saved.filter((e) => e.id !== id) }));
      return outcome();
    },
    openLibrary: () => set({ libraryOpen: true }),
    closeLibrary: () => set({ libraryOpen: false }),
  }), tracked);
  // Stored when the text last written is the text of the state now.
  outcome = () => {
    if (persistence.lastWritten() === serialise(librarySpec, store.getState())) return { stored: true };
    if (lastFailure !== null) return { stored: false, reason: reasonText(lastFailure) };
    return { stored: false, reason: deps.storage ? 'the write did not happen' : 'local storage is unavailable' };
  };
  return store;
}

export type LibraryStateOfWorkspace = 'saved' | 'changed' | 'unsaved';

export function libraryStateOf(ws: Workspace, saved: readonly SavedWorkspace[]): LibraryStateOfWorkspace {
  if (!ws.root) return 'saved';
  const entry = saved.find((e) => e.name === ws.name);
  if (!entry) return 'unsaved';
  return entry.data === snapshotText(ws) ? 'saved' : 'changed';
}

export function ageText(savedAt: number, now: number): string {
  const seconds = Math.max(0, Math.floor((now - savedAt) / 1000));
  if (seconds < 60) return 'just now';
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

export const panesText = (n: number): string => `${n} pane${n === 1 ? '' : 's'}`;

export const WORKSPACE_COLORS: readonly { name: string; hex: string }[] = [
  { name: 'Red', hex: '#f7768e' },
  { name: 'Orange', hex: '#ff9e64' },
  { name: 'Amber', hex: '#e0af68' },
  { name: 'Green', hex: '#9ece6a' },
  { name: 'Teal', hex: '#7dcfff' },
  { name: 'Blue', hex: '#7aa2f7' },
  { name: 'Purple', hex: '#bb9af7' },
  { name: 'Pink', hex: '#ff79c6' },
];
