// Where the desktop's workspace menu opens: at the pointer, kept 8 px from
// the left and 244 px from the right edge, and upwards (its bottom 8 px
// above the pointer) when the pointer is within 380 px of the bottom.

export interface MenuPlace { left: number; top?: number; bottom?: number }

export function workspaceMenuPlace(x: number, y: number, viewport: { width: number; height: number }): MenuPlace {
  const left = Math.max(8, Math.min(x, viewport.width - 244));
  return viewport.height - y < 380 ? { left, bottom: viewport.height - y + 8 } : { left, top: y };
}
