// Page-wide in-memory flags several parts of the interface hang on, kept in
// one place: the modal-open and resizing flags, the pane drag, the active
// pane and the request to open the settings at a section. (What is drawn
// over the panes is in overlays.ts.)

import { createStore } from 'zustand/vanilla';

export interface FlagState {
  modalOpen: boolean;
  resizing: boolean;
  // While the settings record a key combination, no shortcut acts.
  recordingShortcut: boolean;
  setModalOpen(value: boolean): void;
  setResizing(value: boolean): void;
  setRecordingShortcut(value: boolean): void;
}

export const flags = createStore<FlagState>()((set) => ({
  modalOpen: false,
  resizing: false,
  recordingShortcut: false,
  setModalOpen: (modalOpen) => set({ modalOpen }),
  setResizing: (resizing) => set({ resizing }),
  setRecordingShortcut: (recordingShortcut) => set({ recordingShortcut }),
}));

export interface PaneDragState {
  draggingNodeId: string | null;
  start(nodeId: string): void;
  stop(): void;
}

export const paneDrag = createStore<PaneDragState>()((set) => ({
  draggingNodeId: null,
  start: (draggingNodeId) => set({ draggingNodeId }),
  stop: () => set({ draggingNodeId: null }),
}));

export interface ActivePaneState {
  activeBlockId: string | null;
  setActive(blockId: string | null): void;
}

export const activePane = createStore<ActivePaneState>()((set) => ({
  activeBlockId: null,
  setActive: (activeBlockId) => set({ activeBlockId }),
}));

export type SettingsSection = 'appearance' | 'shortcuts' | 'harnesses' | 'apikeys' | 'system' | 'about';

export interface SettingsRequestState {
  request: SettingsSection | null;
  openSettings(section?: SettingsSection): void;
  consume(): void;
}

export const settingsRequest = createStore<SettingsRequestState>()((set) => ({
  request: null,
  openSettings: (section = 'appearance') => set({ request: section }),
  consume: () => set({ request: null }),
}));
