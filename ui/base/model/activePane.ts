// The pane the user works in last, which the palette, desktop mode and the
// headset view act on.

import { createStore } from 'zustand/vanilla';

export interface ActivePaneState {
  activeBlockId: string | null;
  setActive(blockId: string | null): void;
}

export const activePane = createStore<ActivePaneState>()((set) => ({
  activeBlockId: null,
  setActive: (activeBlockId) => set({ activeBlockId }),
}));
