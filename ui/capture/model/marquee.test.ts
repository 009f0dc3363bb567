// The crop a marquee cuts from the capture file: clipped to the image,
// dropped under 4 px, scaled by the file's size over the displayed size.
// Pointer and image rectangle are both page pixels, so at any page zoom the
// same screen area gives the same crop.

import { describe, expect, it } from 'vitest';
import { cropOf } from './marquee';

const capture = { width: 2000, height: 1000 };

describe('cropOf', () => {
  it.each([0.7, 1, 2])('zoom %s: the same screen area gives the same crop', (zoom) => {
    // The preview takes 1000×500 screen pixels at (100, 50); in page pixels
    // that is the screen size over the zoom.
    const image = { left: 100 / zoom, top: 50 / zoom, width: 1000 / zoom, height: 500 / zoom };
    const drag = { x0: 200 / zoom, y0: 100 / zoom, x1: 300 / zoom, y1: 200 / zoom };
    expect(cropOf(drag, image, capture)).toEqual({ x: 200, y: 100, w: 200, h: 200 });
  });

  it.each([
    ['3×50 is ignored', { x0: 10, y0: 10, x1: 13, y1: 60 }, null],
    ['a drag up and left is the same box', { x0: 110, y0: 110, x1: 10, y1: 10 }, { x: 20, y: 20, w: 200, h: 200 }],
    ['a start outside the image is clipped to its edge', { x0: -50, y0: -50, x1: 50, y1: 50 }, { x: 0, y: 0, w: 100, h: 100 }],
    ['past the far edge is clipped too', { x0: 990, y0: 490, x1: 1500, y1: 900 }, { x: 1980, y: 980, w: 20, h: 20 }],
    ['entirely off the image is dropped', { x0: 1100, y0: 10, x1: 1200, y1: 100 }, null],
  ])('%s', (_what, drag, crop) => {
    // Half size: 1000×500 shown for 2000×1000 (kx = ky = 2), at (0, 0).
    expect(cropOf(drag, { left: 0, top: 0, width: 1000, height: 500 }, capture)).toEqual(crop);
  });

  it('half size, 100×100 marquee crops 200×200', () => {
    expect(cropOf({ x0: 20, y0: 20, x1: 120, y1: 120 }, { left: 10, top: 10, width: 1000, height: 500 }, capture))
      .toEqual({ x: 20, y: 20, w: 200, h: 200 });
  });
});
