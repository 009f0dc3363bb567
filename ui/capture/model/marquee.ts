// The region selector's arithmetic: a drag over the displayed preview,
// clipped to the image, scaled to the capture file's own pixels. The pointer
// and the image's rectangle are both in page pixels, so the page zoom
// cancels out of the scale.

export interface Rect { left: number; top: number; width: number; height: number }
export interface Drag { x0: number; y0: number; x1: number; y1: number }
export interface CropRect { x: number; y: number; w: number; h: number }

export const MIN_MARQUEE_PX = 4;

export const marqueeBox = (d: Drag): Rect =>
  ({ left: Math.min(d.x0, d.x1), top: Math.min(d.y0, d.y1), width: Math.abs(d.x1 - d.x0), height: Math.abs(d.y1 - d.y0) });

// null when the clipped marquee is under 4 px either way (dropped).
export function cropOf(drag: Drag, image: Rect, capture: { width: number; height: number }): CropRect | null {
  if (image.width <= 0 || image.height <= 0) return null;
  const right = image.left + image.width, bottom = image.top + image.height;
  const sx = Math.max(Math.min(drag.x0, drag.x1), image.left);
  const sy = Math.max(Math.min(drag.y0, drag.y1), image.top);
  const sw = Math.min(Math.max(drag.x0, drag.x1), right) - sx;
  const sh = Math.min(Math.max(drag.y0, drag.y1), bottom) - sy;
  if (!(sw >= MIN_MARQUEE_PX) || !(sh >= MIN_MARQUEE_PX)) return null;
  const kx = capture.width / image.width, ky = capture.height / image.height;
  return {
    x: Math.round((sx - image.left) * kx),
    y: Math.round((sy - image.top) * ky),
    w: Math.round(sw * kx),
    h: Math.round(sh * ky),
  };
}
