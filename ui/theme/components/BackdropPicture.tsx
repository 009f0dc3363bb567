// The backdrop's bottom layer when the page draws in software: one canvas
// with the shell's gradients and the backdrop image painted in
// (picturePainter). It is painted again only when the theme, the image, its
// fit or opacity, or the window's size change. While it is there, the
// document element carries "has-backdrop-picture", and the shell's CSS
// gradients and the image element it copies are not drawn (theme.css).

import { useEffect, useRef, type RefObject } from 'react';
import type { ShellLayer } from '../model/shellGradients';
import type { Fit } from '../model/wallpaper';
import { paintPicture } from './picturePainter';

export const PICTURE_CLASS = 'has-backdrop-picture';

export interface PictureSource { ref: RefObject<HTMLImageElement | null>; src: string; fit: Fit; opacity: number }

export function BackdropPicture({ layers, image, root = document.documentElement }: {
  layers: readonly ShellLayer[];
  image: PictureSource | null;
  root?: HTMLElement;
}) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const ref = image?.ref;
  const src = image?.src;
  const fit = image?.fit ?? 'cover';
  const opacity = image?.opacity ?? 1;
  useEffect(() => {
    const target = canvas.current;
    if (!target) return undefined;
    const element = ref ? ref.current : null;
    let frame = 0;
    const paint = () => {
      frame = 0;
      // Until the image has loaded (or failed), the element shows it.
      if (ref && (!element || !element.complete)) return;
      const painted = paintPicture(target, layers, element ? { element, fit, opacity } : null,
        { width: window.innerWidth, height: window.innerHeight }, window.devicePixelRatio || 1);
      root.classList.toggle(PICTURE_CLASS, painted);
    };
    const onResize = () => {
      if (!frame) frame = requestAnimationFrame(paint);
    };
    element?.addEventListener('load', paint);
    element?.addEventListener('error', paint);
    window.addEventListener('resize', onResize);
    paint();
    return () => {
      if (frame) cancelAnimationFrame(frame);
      element?.removeEventListener('load', paint);
      element?.removeEventListener('error', paint);
      window.removeEventListener('resize', onResize);
      root.classList.remove(PICTURE_CLASS);
    };
  }, [layers, ref, src, fit, opacity, root]);
  return <canvas ref={canvas} className="zarn-backdrop-picture" />;
}
