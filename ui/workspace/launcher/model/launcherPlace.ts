// Where the launcher opens: under the header it belongs to, aligned with
// the header's left edge when it swaps the pane and with its right edge
// when it adds one; always kept inside the window.

import { EDGE_MARGIN, type Point, type RectLike, type Size } from '../../../base/model/popupPlacement';

export const LAUNCHER_WIDTH = 256;
export const LAUNCHER_MAX_HEIGHT = 460;

export function launcherPlace(mode: 'replace' | 'new', header: RectLike | null, height: number, win: Size): Point {
  const wanted = !header ? EDGE_MARGIN : mode === 'replace' ? header.left : header.right - LAUNCHER_WIDTH;
  const left = Math.max(EDGE_MARGIN, Math.min(wanted, win.width - LAUNCHER_WIDTH - EDGE_MARGIN));
  const below = header ? header.bottom + 4 : 64;
  const top = Math.max(EDGE_MARGIN, Math.min(below, win.height - Math.min(height, LAUNCHER_MAX_HEIGHT) - EDGE_MARGIN));
  return { left, top };
}
