// The screen rectangle of a web pane's placeholder for `screenshot_region`:
// page pixels times the page zoom are the window's logical pixels, times
// the scale factor its physical ones, from the window's inner position.

import type { PaneRect } from './webViewSync';

export function screenRegion(rect: PaneRect, zoom: number, scale: number, inner: { x: number; y: number }) {
  const k = zoom * scale;
  return {
    x: Math.round(inner.x + rect.left * k),
    y: Math.round(inner.y + rect.top * k),
    w: Math.round(rect.width * k),
    h: Math.round(rect.height * k),
  };
}
