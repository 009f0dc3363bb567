// The pane the user works in last, which the palette, desktop mode and the
// headset view act on. The page's root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface ActivePaneState {
  activeBlockId: string | null;
  setActive(blockId: string | null): void;
}

export type ActivePaneStore = StoreApi<ActivePaneState>;

export const createActivePaneStore = (): ActivePaneStore => createStore<ActivePaneState>()((set) => ({
  activeBlockId: null,
  setActive: (activeBlockId) => set({ activeBlockId }),
}));
