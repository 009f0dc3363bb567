// The stage's vignette, darkening towards the corners, painted into a canvas
// once per stage size. As a CSS radial gradient it was worked out again,
// pixel by pixel, in every area a repaint met: while a window was dragged,
// in its old and new place on every frame, which on a software rasteriser
// cost more than a third of the frame. A picture of the window's size is
// only copied.

import { useLayoutEffect, useRef, useState } from 'react';
import type { StageSize } from '../model/windowGeometry';

// As `radial-gradient(ellipse at center, transparent 55%, rgb(0 0 0 / 0.55) 100%)`:
// an ellipse of the box's proportions through its corners.
export const VIGNETTE_FROM = 0.55;
export const VIGNETTE_ALPHA = 0.55;

export function drawVignette(ctx: CanvasRenderingContext2D, width: number, height: number): void {
  const rx = (width / 2) * Math.SQRT2;
  const ry = (height / 2) * Math.SQRT2;
  ctx.clearRect(0, 0, width, height);
  ctx.save();
  ctx.setTransform(1, 0, 0, ry / rx, width / 2, height / 2);
  const gradient = ctx.createRadialGradient(0, 0, 0, 0, 0, rx);
  gradient.addColorStop(VIGNETTE_FROM, 'rgba(0, 0, 0, 0)');
  gradient.addColorStop(1, `rgba(0, 0, 0, ${VIGNETTE_ALPHA})`);
  ctx.fillStyle = gradient;
  ctx.fillRect(-rx, -rx, 2 * rx, 2 * rx);
  ctx.restore();
}

// The canvas at the screen's pixels; where the page cannot draw one, the
// CSS gradient.
export function DesktopVignette({ size }: { size: StageSize | null }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [drawable, setDrawable] = useState(true);
  useLayoutEffect(() => {
    const el = canvas.current;
    if (!el || !size || size.width === 0 || size.height === 0) return;
    const ratio = window.devicePixelRatio || 1;
    el.width = Math.round(size.width * ratio);
    el.height = Math.round(size.height * ratio);
    const ctx = el.getContext('2d');
    if (!ctx) return setDrawable(false);
    drawVignette(ctx, el.width, el.height);
  }, [size]);
  if (!drawable) return <div className="zarn-desk-layer zarn-desk-vignette" aria-hidden="true" />;
  return <canvas ref={canvas} className="zarn-desk-layer zarn-desk-vignette-picture" aria-hidden="true" />;
}
