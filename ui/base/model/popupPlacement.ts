// Where the pane and tab menus and popups open: at the pointer or under a
// button, always kept a margin inside the window.

export interface Size { width: number; height: number }
export interface Point { left: number; top: number }
export interface RectLike { left: number; top: number; right: number; bottom: number }

export const EDGE_MARGIN = 8;

export function clampInside(left: number, top: number, size: Size, win: Size, margin = EDGE_MARGIN): Point {
  return {
    left: Math.max(margin, Math.min(left, win.width - size.width - margin)),
    top: Math.max(margin, Math.min(top, win.height - size.height - margin)),
  };
}

// The bookmark popup: right-aligned with the header, 4 px below it, or above
// it when it would leave the window.
export function bookmarkPopupPlace(header: RectLike, popup: Size, win: Size): Point {
  const below = header.bottom + 4;
  const top = below + popup.height > win.height - EDGE_MARGIN ? header.top - 4 - popup.height : below;
  return clampInside(header.right - popup.width, top, popup, win);
}

// The pill colour popup: 248 px wide at the pointer.
export function pillPopupPlace(x: number, y: number, win: Size): Point {
  return { top: Math.max(8, Math.min(y, win.height - 90)), left: Math.max(8, Math.min(x, win.width - 256)) };
}
