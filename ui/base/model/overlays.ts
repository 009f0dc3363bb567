// What the page draws over its panes, while it shows. A browser pane is a
// native view drawn above the whole page, so it hides while any overlay
// covers part of it. An overlay is either the whole window (a dialog over
// its backdrop) or one box, measured whenever a pane asks: then only the
// browser panes under it hide.

import { createStore, type StoreApi } from 'zustand/vanilla';

export interface Box { left: number; top: number; right: number; bottom: number }

// `box` null: the overlay covers the whole window. Else it answers the
// overlay's current box, or null once it is no longer in the page.
export type MeasureBox = () => Box | null;
export interface Overlay { readonly box: MeasureBox | null }

export interface OverlayState {
  list: readonly Overlay[];
  count: number;
  // Counts moves and size changes of the open overlays, so panes measure again.
  moves: number;
  // Registers one open overlay; call the returned function once when it
  // closes (a second call does nothing).
  open(box?: MeasureBox | null): () => void;
  moved(): void;
}

export type OverlayStore = StoreApi<OverlayState>;

// One page's overlays, made before anything can open one: the error report
// is the first.
export const createOverlayStore = (): OverlayStore => createStore<OverlayState>()((set) => ({
  list: [],
  count: 0,
  moves: 0,
  open(box = null) {
    const entry: Overlay = { box };
    let released = false;
    set((s) => ({ list: [...s.list, entry], count: s.count + 1 }));
    return () => {
      if (released) return;
      released = true;
      set((s) => {
        const list = s.list.filter((o) => o !== entry);
        return { list, count: list.length };
      });
    };
  },
  moved: () => set((s) => ({ moves: s.moves + 1 })),
}));

// A border or shadow that only touches a pane does not hide it.
const SLACK = 1;

export const overlaps = (a: Box, b: Box): boolean =>
  Math.min(a.right, b.right) - Math.max(a.left, b.left) > SLACK
  && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > SLACK;

// The boxes of the open overlays: 'window' for one over everything.
export function overlayBoxes(list: readonly Overlay[]): Array<Box | 'window'> {
  const boxes: Array<Box | 'window'> = [];
  for (const { box } of list) {
    const measured = box === null ? 'window' : box();
    if (measured !== null) boxes.push(measured);
  }
  return boxes;
}

// Whether anything open is drawn over the pane's box.
export const coversPane = (pane: Box, boxes: ReadonlyArray<Box | 'window'>): boolean =>
  pane.right > pane.left && pane.bottom > pane.top && boxes.some((b) => b === 'window' || overlaps(pane, b));
