// Whether desktop mode is on screen now, and its stage element: panes that
// place native views (browser panes) read it to hide with their window and
// to tell when another window covers them. The page's root makes one for
// the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface DesktopViewState {
  stage: HTMLElement | null;
  setStage(stage: HTMLElement | null): void;
}

export type DesktopViewStore = StoreApi<DesktopViewState>;

export const createDesktopViewStore = (): DesktopViewStore => createStore<DesktopViewState>()((set) => ({
  stage: null,
  setStage: (stage) => set({ stage }),
}));
