// Where desktop mode's floating extension panels open, move and resize:
// a 34 px title bar above the frame, a cascade of 30 px steps, and the
// limits that keep a panel reachable inside the window.

import type { ExtensionPanel } from './types';

export interface PanelRect { x: number; y: number; width: number; height: number }
export interface WindowSize { width: number; height: number }

export const PANEL_TITLE_HEIGHT = 34;
const DEFAULT_WIDTH = 360;
const DEFAULT_HEIGHT = 420;
const EDGE = 8;
const CASCADE_STEP = 30;
const CASCADE_LENGTH = 6;
export const MIN_DRAG_X = 2;
export const MIN_DRAG_Y = 38;
export const MIN_RESIZE = { width: 280, height: 220 };

// `index` is the panel's place in the open list.
export function initialPanelRect(panel: Partial<ExtensionPanel> | null | undefined, index: number, win: WindowSize): PanelRect {
  const width = Math.min(panel?.width ?? DEFAULT_WIDTH, win.width * 0.94);
  const height = Math.min((panel?.height ?? DEFAULT_HEIGHT) + PANEL_TITLE_HEIGHT, win.height - 110);
  const shift = (index % CASCADE_LENGTH) * CASCADE_STEP;
  const x = (win.width - width) / 2 + shift;
  const y = (win.height - height) / 2 + shift;
  // The lower bounds win when the window is too small for the panel.
  return {
    x: Math.max(EDGE, Math.min(x, win.width - width - EDGE)),
    y: Math.max(PANEL_TITLE_HEIGHT + EDGE, Math.min(y, win.height - height - EDGE)),
    width,
    height,
  };
}

export interface ResizeRequest { type: 'request-resize'; width?: unknown; height?: unknown }

export function isResizeRequest(data: unknown): data is ResizeRequest {
  return !!data && typeof data === 'object' && (data as { type?: unknown }).type === 'request-resize';
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// A panel's own page asking for a size; a member that is not a number is
// left as it was.
export function applyResizeRequest(rect: PanelRect, request: ResizeRequest, win: WindowSize): PanelRect {
  const next = { ...rect };
  if (finite(request.height)) next.height = Math.max(120, Math.min(request.height + PANEL_TITLE_HEIGHT, win.height - 20));
  if (finite(request.width)) next.width = Math.max(240, Math.min(request.width, win.width - 16));
  return next;
}

export const dragTo = (rect: PanelRect, x: number, y: number): PanelRect =>
  ({ ...rect, x: Math.max(MIN_DRAG_X, x), y: Math.max(MIN_DRAG_Y, y) });

export const resizeTo = (rect: PanelRect, width: number, height: number): PanelRect =>
  ({ ...rect, width: Math.max(MIN_RESIZE.width, width), height: Math.max(MIN_RESIZE.height, height) });
