// Page-wide in-memory flags several parts of the interface hang on: a modal
// is open, a split is being resized, a shortcut is being recorded. (What is
// drawn over the panes is in overlays.ts.) The page's root makes one for the
// program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface FlagState {
  modalOpen: boolean;
  resizing: boolean;
  // While the settings record a key combination, no shortcut acts.
  recordingShortcut: boolean;
  setModalOpen(value: boolean): void;
  setResizing(value: boolean): void;
  setRecordingShortcut(value: boolean): void;
}

export type FlagStore = StoreApi<FlagState>;

export const createFlagStore = (): FlagStore => createStore<FlagState>()((set) => ({
  modalOpen: false,
  resizing: false,
  recordingShortcut: false,
  setModalOpen: (modalOpen) => set({ modalOpen }),
  setResizing: (resizing) => set({ resizing }),
  setRecordingShortcut: (recordingShortcut) => set({ recordingShortcut }),
}));
