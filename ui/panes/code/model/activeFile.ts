// The file the user is looking at in a code pane: the AI console takes its
// context file from here. A code pane publishes its current tab while it is
// the active pane and clears only its own entry when it goes away. The
// page's root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface ActiveFile {
  blockId: string;
  path: string;
  language: string;
}

export interface ActiveFileState {
  activeFile: ActiveFile | null;
  setActiveFile(file: ActiveFile): void;
  clearForBlock(blockId: string): void;
}

export type ActiveFileStore = StoreApi<ActiveFileState>;

export const createActiveFileStore = (): ActiveFileStore => createStore<ActiveFileState>()((set, get) => ({
  activeFile: null,
  setActiveFile(file) {
    const current = get().activeFile;
    // Same record again: no change, so subscribers do not re-render.
    if (current && current.blockId === file.blockId && current.path === file.path && current.language === file.language) return;
    set({ activeFile: { blockId: file.blockId, path: file.path, language: file.language } });
  },
  clearForBlock(blockId) {
    if (get().activeFile?.blockId === blockId) set({ activeFile: null });
  },
}));
