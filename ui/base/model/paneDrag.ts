// The pane being dragged to a new place in the layout, if any: the frames,
// the drop targets and the web panes (which stop taking the mouse) follow it.

import { createStore } from 'zustand/vanilla';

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
