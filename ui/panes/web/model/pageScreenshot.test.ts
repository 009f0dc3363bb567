import { describe, expect, it } from 'vitest';
import { screenRegion } from './pageScreenshot';

describe('screenRegion', () => {
  it.each([
    // zoom, scale, expected
    [1, 1, { x: 60, y: 40, w: 300, h: 200 }],
    [2, 1, { x: 110, y: 70, w: 600, h: 400 }],
    [1, 2, { x: 110, y: 70, w: 600, h: 400 }],
    [0.7, 2, { x: 80, y: 52, w: 420, h: 280 }],
  ])('zoom %s, scale %s', (zoom, scale, region) => {
    expect(screenRegion({ left: 50, top: 30, width: 300, height: 200 }, zoom, scale, { x: 10, y: 10 })).toEqual(region);
  });
});
