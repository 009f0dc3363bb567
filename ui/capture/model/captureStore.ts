// The capture flow's page-wide state: a screen capture being region-selected,
// or a capture waiting for the terminal its path goes to (at most one of the
// two), and the images pasted into terminals waiting for the user's yes, one
// asked at a time in the order they came. Not persisted; the page's root
// makes one of each for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

// What the capture commands answer: the PNG on disk and a preview of it.
export interface Capture {
  path: string;
  width: number;
  height: number;
  data_url: string;
}

export interface CaptureState {
  selecting: Capture | null;
  picking: Capture | null;
  beginSelect(capture: Capture): void;
  pick(capture: Capture): void;
  close(): void;
}

export type CaptureStore = StoreApi<CaptureState>;

export const createCaptureStore = (): CaptureStore => createStore<CaptureState>()((set) => ({
  selecting: null,
  picking: null,
  beginSelect: (selecting) => set({ selecting, picking: null }),
  pick: (picking) => set({ picking, selecting: null }),
  close: () => set({ selecting: null, picking: null }),
}));

export interface PendingPaste { shot: Capture; blockId: string }

export interface PasteImageState {
  // The paste being asked about; `waiting` come after it.
  pending: PendingPaste | null;
  waiting: PendingPaste[];
  open(shot: Capture, blockId: string): void;
  // The pending paste is settled (typed or discarded): the next one is asked.
  close(): void;
}

// A paste while another is being asked about waits its turn: replacing the
// pending one would leave its file neither typed nor discarded.
export type PasteImageStore = StoreApi<PasteImageState>;

export const createPasteImageStore = (): PasteImageStore => createStore<PasteImageState>()((set, get) => ({
  pending: null,
  waiting: [],
  open(shot, blockId) {
    const { pending, waiting } = get();
    if (pending) set({ waiting: [...waiting, { shot, blockId }] });
    else set({ pending: { shot, blockId } });
  },
  close() {
    const [next = null, ...rest] = get().waiting;
    set({ pending: next, waiting: rest });
  },
}));

export const isCapture = (value: unknown): value is Capture => {
  const c = value as Partial<Capture> | null;
  return typeof c === 'object' && c !== null && typeof c.path === 'string' && typeof c.width === 'number'
    && typeof c.height === 'number' && typeof c.data_url === 'string';
};
