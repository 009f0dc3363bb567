// The one bookmark dialog of the page ("NEW BOOKMARK" / "EDIT BOOKMARK"):
// the pane header's quick bookmark, the manager's edit button and the
// bookmarks button ask for it here, and the main view shows it. The page's
// root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';
import type { BookmarkSeed } from './bookmarkForm';

export type BookmarkDialogRequest = { mode: 'new'; seed: BookmarkSeed } | { mode: 'edit'; id: string; seed: BookmarkSeed };

export interface BookmarkDialogState {
  request: BookmarkDialogRequest | null;
  openNew(seed?: BookmarkSeed): void;
  openEdit(id: string, seed: BookmarkSeed): void;
  close(): void;
}

export type BookmarkDialogStore = StoreApi<BookmarkDialogState>;

export const createBookmarkDialogStore = (): BookmarkDialogStore => createStore<BookmarkDialogState>()((set) => ({
  request: null,
  openNew: (seed = {}) => set({ request: { mode: 'new', seed } }),
  openEdit: (id, seed) => set({ request: { mode: 'edit', id, seed } }),
  close: () => set({ request: null }),
}));
