// The pane being dragged to a new place in the layout, if any: the frames,
// the drop targets and the web panes (which stop taking the mouse) follow it.
// The page's root makes one for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface PaneDragState {
  draggingNodeId: string | null;
  start(nodeId: string): void;
  stop(): void;
}

export type PaneDragStore = StoreApi<PaneDragState>;

export const createPaneDragStore = (): PaneDragStore => createStore<PaneDragState>()((set) => ({
  draggingNodeId: null,
  start: (draggingNodeId) => set({ draggingNodeId }),
  stop: () => set({ draggingNodeId: null }),
}));
