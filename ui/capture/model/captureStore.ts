// The capture flow's page-wide state: a screen capture being region-selected,
// or a capture waiting for the terminal its path goes to (at most one of the
// two), and an image pasted into a terminal waiting for the user's yes.
// Not persisted.

import { createStore } from 'zustand/vanilla';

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

export const createCaptureStore = () => createStore<CaptureState>()((set) => ({
  selecting: null,
  picking: null,
  beginSelect: (selecting) => set({ selecting, picking: null }),
  pick: (picking) => set({ picking, selecting: null }),
  close: () => set({ selecting: null, picking: null }),
}));

export const captureStore = createCaptureStore();

export interface PendingPaste { shot: Capture; blockId: string }

export interface PasteImageState {
  pending: PendingPaste | null;
  open(shot: Capture, blockId: string): void;
  close(): void;
}

export const createPasteImageStore = () => createStore<PasteImageState>()((set) => ({
  pending: null,
  open: (shot, blockId) => set({ pending: { shot, blockId } }),
  close: () => set({ pending: null }),
}));

export const pasteImageStore = createPasteImageStore();

export const isCapture = (value: unknown): value is Capture => {
  const c = value as Partial<Capture> | null;
  return typeof c === 'object' && c !== null && typeof c.path === 'string' && typeof c.width === 'number'
    && typeof c.height === 'number' && typeof c.data_url === 'string';
};
