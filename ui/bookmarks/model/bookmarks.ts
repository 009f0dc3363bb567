// BookmarkStore: named terminal locations (shell, folder, agent) filed in
// folders one level deep, kept as "zarnholt-bookmarks" (version 2). The
// launcher, the start screen and the palette open them; the pane header
// and the bookmark dialog make them.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps, type PersistSpec } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { migrateBookmarks, repairBookmarks } from './bookmarkMigrations';
import type { IdSource } from '../../base/model/ids';

export type BookmarkKind = 'wsl' | 'windows';

export interface Bookmark {
  id: string;
  name: string;
  kind: BookmarkKind;
  shell: string;
  distro?: string;
  cwd: string;
  agent: string;
  dangerous: boolean;
  color?: string;
  folderId?: string;
}

export type NewBookmark = Omit<Bookmark, 'id'>;

export interface BookmarkFolder { id: string; name: string; collapsed?: boolean }

export interface BookmarkState {
  bookmarks: Bookmark[];
  folders: BookmarkFolder[];
  managerOpen: boolean;
  add(bookmark: NewBookmark): string;
  update(id: string, partial: Partial<NewBookmark>): void;
  remove(id: string): void;
  addFolder(name: string): string;
  renameFolder(id: string, name: string): void;
  removeFolder(id: string): void;
  moveBookmark(id: string, folderId: string | null): void;
  toggleFolderCollapsed(id: string): void;
  openManager(): void;
  closeManager(): void;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// Data without `folders` gets an empty list, at any version; records that
// are not bookmarks or folders are dropped.
export function repairBookmarkState<S extends { bookmarks: unknown; folders: unknown }>(state: S): S {
  const s = repairBookmarks(state);
  const bookmarks = (Array.isArray(s.bookmarks) ? s.bookmarks : []).filter((b): b is Bookmark =>
    isRecord(b) && typeof b.id === 'string' && typeof b.name === 'string' && typeof b.cwd === 'string');
  const folders = (s.folders as unknown[]).filter((f): f is BookmarkFolder =>
    isRecord(f) && typeof f.id === 'string' && typeof f.name === 'string');
  const same = Array.isArray(s.bookmarks) && bookmarks.length === s.bookmarks.length && folders.length === (s.folders as unknown[]).length;
  return same ? s : { ...s, bookmarks, folders };
}

export const bookmarkSpec: PersistSpec<BookmarkState> = {
  ...STORE_KEYS.bookmarks,
  partialize: (s) => ({ bookmarks: s.bookmarks, folders: s.folders }),
  migrate: migrateBookmarks,
  repair: (s) => ({ ...repairBookmarkState(s), managerOpen: false }),
};

function withoutFolder(b: Bookmark): Bookmark {
  const { folderId: _gone, ...rest } = b;
  return rest;
}

export function createBookmarkStore(newId: IdSource, deps: PersistDeps): StoreApi<BookmarkState> {
  return createPersistedStore<BookmarkState>(bookmarkSpec, (set, get) => ({
    bookmarks: [],
    folders: [],
    managerOpen: false,
    add(bookmark) {
      const id = newId();
      set((s) => ({ bookmarks: [...s.bookmarks, { ...bookmark, id }] }));
      return id;
    },
    update: (id, partial) => set((s) => ({
      bookmarks: s.bookmarks.map((b) => (b.id === id ? { ...b, ...partial, id } : b)),
    })),
    remove: (id) => set((s) => ({ bookmarks: s.bookmarks.filter((b) => b.id !== id) })),
    addFolder(name) {
      const trimmed = name.trim();
      if (!trimmed) return '';
      const id = newId();
      set((s) => ({ folders: [...s.folders, { id, name: trimmed }] }));
      return id;
    },
    renameFolder(id, name) {
      const trimmed = name.trim();
      if (!trimmed) return;
      set((s) => ({ folders: s.folders.map((f) => (f.id === id ? { ...f, name: trimmed } : f)) }));
    },
    removeFolder: (id) => set((s) => ({
      folders: s.folders.filter((f) => f.id !== id),
      bookmarks: s.bookmarks.map((b) => (b.folderId === id ? withoutFolder(b) : b)),
    })),
    moveBookmark(id, folderId) {
      if (folderId !== null && !get().folders.some((f) => f.id === folderId)) return;
      set((s) => ({
        bookmarks: s.bookmarks.map((b) => {
          if (b.id !== id) return b;
          return folderId === null ? withoutFolder(b) : { ...b, folderId };
        }),
      }));
    },
    toggleFolderCollapsed: (id) => set((s) => ({
      folders: s.folders.map((f) => (f.id === id ? { ...f, collapsed: !f.collapsed } : f)),
    })),
    openManager: () => set({ managerOpen: true }),
    closeManager: () => set({ managerOpen: false }),
  }), deps).store;
}

// Bookmarks grouped for the manager: each folder's, in folder order, and
// those of no known folder.
export function groupBookmarks(bookmarks: readonly Bookmark[], folders: readonly BookmarkFolder[]) {
  const known = new Set(folders.map((f) => f.id));
  return {
    byFolder: new Map(folders.map((f) => [f.id, bookmarks.filter((b) => b.folderId === f.id)])),
    unfiled: bookmarks.filter((b) => !b.folderId || !known.has(b.folderId)),
  };
}
