// Where the account popup opens: 6 px under the avatar, its right edge on
// the avatar's, and never closer than 8 px to the window's right edge.

import { EDGE_MARGIN, type RectLike } from '../../base/model/popupPlacement';

export const POPUP_GAP = 6;

export function accountPopupPlace(button: RectLike, popupWidth: number, windowWidth: number): { left: number; top: number } {
  const left = Math.min(button.right - popupWidth, windowWidth - EDGE_MARGIN - popupWidth);
  return { left: Math.max(EDGE_MARGIN, left), top: button.bottom + POPUP_GAP };
}
