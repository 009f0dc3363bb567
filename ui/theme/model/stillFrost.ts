// Frosted panes over a backdrop that does not move. A live backdrop blur is
// redrawn by the web engine on every frame the window composites (each
// blink of a cursor, each gauge update), which on a software rasteriser
// costs more than everything else the window draws. While nothing behind
// the panes moves, the same look comes from a copy of the backdrop blurred
// once, which each pane shows as its background fixed to the window.

import type { Fit, WallpaperSettings } from './wallpaperSettings';

// The blur radius of the frosted panes' backdrop filter (panes.css).
export const FROST_BLUR_PX = 14;
// The still copy is blurred at this fraction of the window's size: the
// blur hides the lost detail, and the work falls with its square.
export const FROST_SCALE = 0.25;

// How the panes get their frost: "off" (solid panes), "live" (the engine's
// backdrop filter, while a video or an animation moves behind them),
// "image" (the still copy of the backdrop image) or "plain" (nothing but
// the window's smooth gradient behind them, which a blur leaves as it is).
export type FrostMode = 'off' | 'live' | 'image' | 'plain';

export function frostMode(s: Pick<WallpaperSettings, 'frostedPanes' | 'imageOn' | 'videoOn' | 'animationOn'>): FrostMode {
  if (!s.frostedPanes) return 'off';
  if (s.videoOn || s.animationOn) return 'live';
  return s.imageOn ? 'image' : 'plain';
}

// Where an image of `image` size lands in a box of `box` size for an
// object-fit of `fit`, centred as the backdrop image is.
export function fitRect(
  image: { width: number; height: number },
  box: { width: number; height: number },
  fit: Fit,
): { x: number; y: number; width: number; height: number } {
  if (fit === 'fill' || image.width <= 0 || image.height <= 0) return { x: 0, y: 0, width: box.width, height: box.height };
  const scaleX = box.width / image.width;
  const scaleY = box.height / image.height;
  const scale = fit === 'cover' ? Math.max(scaleX, scaleY) : Math.min(scaleX, scaleY);
  const width = image.width * scale;
  const height = image.height * scale;
  return { x: (box.width - width) / 2, y: (box.height - height) / 2, width, height };
}

// The radii of three box blurs in a row that together approximate a
// Gaussian blur of standard deviation `sigma` (CSS blur() takes the
// standard deviation).
export function boxRadii(sigma: number, passes = 3): number[] {
  if (sigma <= 0) return Array(passes).fill(0);
  const ideal = Math.sqrt((12 * sigma * sigma) / passes + 1);
  let lower = Math.floor(ideal);
  if (lower % 2 === 0) lower -= 1;
  const upper = lower + 2;
  const m = Math.round((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4));
  return Array.from({ length: passes }, (_, i) => ((i < m ? lower : upper) - 1) / 2);
}

// One box blur of `radius` along rows (`horizontal`) or columns of RGBA
// `pixels`, from `source` into `target`; the edge pixels repeat outwards.
function boxPass(source: Uint8ClampedArray, target: Uint8ClampedArray, width: number, height: number, radius: number, horizontal: boolean): void {
  const lines = horizontal ? height : width;
  const length = horizontal ? width : height;
  const step = horizontal ? 4 : width * 4;
  const span = radius * 2 + 1;
  for (let line = 0; line < lines; line++) {
    const start = horizontal ? line * width * 4 : line * 4;
    for (let channel = 0; channel < 4; channel++) {
      const at = (i: number) => source[start + Math.min(length - 1, Math.max(0, i)) * step + channel] ?? 0;
      let sum = 0;
      for (let i = -radius; i <= radius; i++) sum += at(i);
      for (let i = 0; i < length; i++) {
        target[start + i * step + channel] = Math.round(sum / span);
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  }
}

// Blurs RGBA `pixels` of `width`×`height` in place with a near-Gaussian of
// standard deviation `sigma` pixels.
export function blurPixels(pixels: Uint8ClampedArray, width: number, height: number, sigma: number): void {
  const scratch = new Uint8ClampedArray(pixels.length);
  for (const radius of boxRadii(sigma)) {
    const r = Math.round(radius);
    if (r <= 0) continue;
    boxPass(pixels, scratch, width, height, r, true);
    boxPass(scratch, pixels, width, height, r, false);
  }
}

// Without a GPU the web engine draws no backdrop filter, so over an
// animation the page lays the still copy of the image under the panes
// itself (theme/components/DrawnFrost): "under" the animation, or "over" it
// for the animations of fine lines and dots, which a pane's blur would wipe
// out; null when there is nothing to lay (no frost, no image, or a video,
// which the copy would hide).
const FINE_ANIMATIONS = new Set(['starfield', 'grid', 'rain', 'ripple']);

export function drawnFrostPlace(
  s: Pick<WallpaperSettings, 'frostedPanes' | 'imageOn' | 'videoOn' | 'animationOn'>,
  animation: string,
  gpu: boolean,
): 'under' | 'over' | null {
  if (gpu || frostMode(s) !== 'live' || !s.animationOn || !s.imageOn || s.videoOn) return null;
  return FINE_ANIMATIONS.has(animation) ? 'over' : 'under';
}
