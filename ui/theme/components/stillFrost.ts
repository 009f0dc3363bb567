// The still copy of the backdrop image that frosted panes show while nothing
// moves behind them (see ../model/stillFrost): the image as the backdrop
// draws it over the window, blurred once, as an object address in the
// document's "--pane-frost" variable. The document element carries
// "has-still-frost" while a copy is there; until then, and whenever one
// cannot be made (an image of another origin taints the canvas), the panes
// keep the engine's live backdrop blur.

import { useEffect, type RefObject } from 'react';
import { blurPixels, fitRect, FROST_BLUR_PX, FROST_SCALE } from '../model/stillFrost';
import type { Fit } from '../model/wallpaper';

export const STILL_FROST_CLASS = 'has-still-frost';
const RESIZE_SETTLE_MS = 250;

// The blurred copy of `image` as the window of `view` size shows it, as a
// PNG blob, or null when it cannot be read back.
export async function blurredCopy(
  image: HTMLImageElement,
  view: { width: number; height: number },
  fit: Fit,
  opacity: number,
): Promise<Blob | null> {
  const width = Math.max(1, Math.round(view.width * FROST_SCALE));
  const height = Math.max(1, Math.round(view.height * FROST_SCALE));
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return null;
  const rect = fitRect({ width: image.naturalWidth, height: image.naturalHeight }, { width, height }, fit);
  context.globalAlpha = opacity;
  context.drawImage(image, rect.x, rect.y, rect.width, rect.height);
  let pixels: ImageData;
  try {
    pixels = context.getImageData(0, 0, width, height);
  } catch {
    return null; // a tainted canvas: the live blur stays
  }
  blurPixels(pixels.data, width, height, FROST_BLUR_PX * FROST_SCALE);
  context.putImageData(pixels, 0, 0);
  return new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
}

// Keeps the document's still frost in step with the backdrop image in
// `imageRef`: made once it has loaded, again when the fit, the opacity or
// the window's size change, and taken away when the image goes.
export function useStillFrost(
  imageRef: RefObject<HTMLImageElement | null>,
  src: string,
  fit: Fit,
  opacity: number,
  root: HTMLElement = document.documentElement,
): void {
  useEffect(() => {
    const image = imageRef.current;
    if (!image) return undefined;
    let address: string | null = null;
    let generation = 0;
    let settle: ReturnType<typeof setTimeout> | undefined;
    const clear = () => {
      root.classList.remove(STILL_FROST_CLASS);
      root.style.removeProperty('--pane-frost');
      if (address) URL.revokeObjectURL(address);
      address = null;
    };
    const make = async () => {
      const mine = ++generation;
      if (!image.complete || image.naturalWidth === 0) return;
      const blob = await blurredCopy(image, { width: window.innerWidth, height: window.innerHeight }, fit, opacity).catch(() => null);
      if (mine !== generation) return;
      if (!blob) {
        clear();
        return;
      }
      const previous = address;
      address = URL.createObjectURL(blob);
      root.style.setProperty('--pane-frost', `url("${address}")`);
      root.classList.add(STILL_FROST_CLASS);
      if (previous) URL.revokeObjectURL(previous);
    };
    const onResize = () => {
      clearTimeout(settle);
      settle = setTimeout(() => void make(), RESIZE_SETTLE_MS);
    };
    const onLoad = () => void make();
    image.addEventListener('load', onLoad);
    window.addEventListener('resize', onResize);
    void make();
    return () => {
      generation++;
      clearTimeout(settle);
      image.removeEventListener('load', onLoad);
      window.removeEventListener('resize', onResize);
      clear();
    };
  }, [imageRef, src, fit, opacity, root]);
}
