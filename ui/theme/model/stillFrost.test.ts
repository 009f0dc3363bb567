// The still frost: when the panes may use a copy of the backdrop blurred
// once, where the image lands for each fit, and that the blur of that copy
// is the Gaussian the live backdrop filter draws.

import { describe, expect, it } from 'vitest';
import { blurPixels, boxRadii, drawnFrostPlace, fitRect, frostMode } from './stillFrost';

describe('frostMode', () => {
  const base = { frostedPanes: true, imageOn: false, videoOn: false, animationOn: false };
  it.each([
    [{ ...base, frostedPanes: false, imageOn: true }, 'off'],
    [{ ...base, frostedPanes: false, animationOn: true }, 'off'],
    [{ ...base, imageOn: true }, 'image'],
    [base, 'plain'],
    [{ ...base, imageOn: true, animationOn: true }, 'live'],
    [{ ...base, videoOn: true }, 'live'],
    [{ ...base, imageOn: true, videoOn: true, animationOn: true }, 'live'],
  ] as const)('%o → %s', (settings, mode) => {
    expect(frostMode(settings)).toBe(mode);
  });
});

describe('drawnFrostPlace', () => {
  const moving = { frostedPanes: true, imageOn: true, videoOn: false, animationOn: true };
  it.each([
    [moving, 'aurora', false, 'under'],
    [moving, 'mesh', false, 'under'],
    // Lines and dots a blur would wipe out lie under the copy.
    [moving, 'grid', false, 'over'],
    [moving, 'starfield', false, 'over'],
    [moving, 'rain', false, 'over'],
    [moving, 'ripple', false, 'over'],
    // The engine blurs on a GPU.
    [moving, 'aurora', true, null],
    [{ ...moving, frostedPanes: false }, 'aurora', false, null],
    [{ ...moving, imageOn: false }, 'aurora', false, null],
    // A still backdrop has the copy as the panes' own background.
    [{ ...moving, animationOn: false }, 'aurora', false, null],
    // The copy would hide the video.
    [{ ...moving, videoOn: true }, 'aurora', false, null],
  ] as const)('%o with %s, GPU %s → %s', (settings, animation, gpu, place) => {
    expect(drawnFrostPlace(settings, animation, gpu)).toBe(place);
  });
});

describe('fitRect', () => {
  const box = { width: 400, height: 200 };
  it.each([
    ['cover', { width: 100, height: 100 }, { x: 0, y: -100, width: 400, height: 400 }],
    ['contain', { width: 100, height: 100 }, { x: 100, y: 0, width: 200, height: 200 }],
    ['fill', { width: 100, height: 100 }, { x: 0, y: 0, width: 400, height: 200 }],
    ['cover', { width: 800, height: 200 }, { x: -200, y: 0, width: 800, height: 200 }],
    ['cover', { width: 0, height: 0 }, { x: 0, y: 0, width: 400, height: 200 }],
  ] as const)('%s of %o', (fit, image, rect) => {
    expect(fitRect(image, box, fit)).toEqual(rect);
  });
});

// An opaque image whose red channel is `value` at each pixel.
function grey(width: number, height: number, value: (x: number, y: number) => number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      pixels[i] = value(x, y);
      pixels[i + 3] = 255;
    }
  }
  return pixels;
}
const red = (pixels: Uint8ClampedArray, width: number, x: number, y: number): number => pixels[(y * width + x) * 4] ?? NaN;

describe('blurPixels', () => {
  it('the three boxes add up to the variance of the Gaussian asked for', () => {
    for (const sigma of [1, 3.5, 7, 14]) {
      const variance = boxRadii(sigma).reduce((sum, r) => sum + ((2 * r + 1) ** 2 - 1) / 12, 0);
      expect(Math.abs(Math.sqrt(variance) - sigma)).toBeLessThan(0.6);
    }
  });

  it('a bright point spreads symmetrically with the standard deviation asked for', () => {
    const size = 61;
    const centre = 30;
    const line = grey(size, 1, (x) => (x === centre ? 255 : 0));
    blurPixels(line, size, 1, 3.5);
    const row = Array.from({ length: size }, (_, x) => red(line, size, x, 0));
    for (let d = 1; d < 10; d++) expect(row[centre - d]).toBe(row[centre + d]);
    const mass = row.reduce((a, b) => a + b, 0);
    const variance = row.reduce((sum, v, x) => sum + v * (x - centre) ** 2, 0) / mass;
    expect(Math.sqrt(variance)).toBeGreaterThan(3);
    expect(Math.sqrt(variance)).toBeLessThan(4);
  });

  it('a flat image stays flat to its edges, and an edge softens without moving', () => {
    const width = 40;
    const flat = grey(width, 8, () => 120);
    blurPixels(flat, width, 8, 3.5);
    expect(new Set(Array.from({ length: width * 8 }, (_, i) => flat[i * 4] ?? NaN))).toEqual(new Set([120]));
    const edge = grey(width, 8, (x) => (x < width / 2 ? 0 : 200));
    blurPixels(edge, width, 8, 3.5);
    expect(red(edge, width, 0, 4)).toBe(0);
    expect(red(edge, width, width - 1, 4)).toBe(200);
    expect(Math.abs(red(edge, width, width / 2, 4) - red(edge, width, width / 2 - 1, 4))).toBeLessThan(30);
    const left = red(edge, width, width / 2 - 1, 4);
    const right = red(edge, width, width / 2, 4);
    expect(left + right).toBeGreaterThan(180);
    expect(left + right).toBeLessThan(220);
    for (let x = 1; x < width; x++) expect(red(edge, width, x, 4)).toBeGreaterThanOrEqual(red(edge, width, x - 1, 4));
  });
});
