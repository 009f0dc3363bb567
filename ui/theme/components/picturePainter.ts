// The still bottom of the window, painted once into a window-sized canvas:
// the shell's gradients and, over them, the backdrop image as the page
// shows it. Drawn in software, the engine repaints everything under each
// changed rectangle from the bottom up, and these gradients and the scaled
// image cost more than all else in such a repaint; one canvas of the
// window's size is a plain copy.

import { fitRect } from '../model/stillFrost';
import type { ShellLayer } from '../model/shellGradients';
import { sweepLine } from '../model/shellGradients';
import type { Fit } from '../model/wallpaper';

export interface PictureImage { element: HTMLImageElement; fit: Fit; opacity: number }

// Paints `layers` bottom first over `width`×`height` of `context`, as CSS
// paints the same list as one background.
export function paintShell(context: CanvasRenderingContext2D, layers: readonly ShellLayer[], width: number, height: number): void {
  for (const layer of [...layers].reverse()) {
    context.save();
    if (layer.kind === 'sweep') {
      const line = sweepLine(layer.angle, width, height);
      const gradient = context.createLinearGradient(line.x0, line.y0, line.x1, line.y1);
      for (const [rgb, at] of layer.stops) gradient.addColorStop(at / 100, `rgb(${rgb})`);
      context.fillStyle = gradient;
      context.fillRect(0, 0, width, height);
    } else {
      // A circle squeezed to the ellipse; CSS fades to transparent black in
      // premultiplied colour, which is the same colour at no alpha.
      const rx = (layer.size[0] / 100) * width;
      const ry = (layer.size[1] / 100) * height;
      if (rx <= 0 || ry <= 0) continue;
      const squeeze = ry / rx;
      context.translate((layer.at[0] / 100) * width, (layer.at[1] / 100) * height);
      context.scale(1, squeeze);
      const gradient = context.createRadialGradient(0, 0, 0, 0, 0, rx);
      gradient.addColorStop(0, `rgba(${layer.rgb}, ${layer.alpha})`);
      gradient.addColorStop(layer.fade / 100, `rgba(${layer.rgb}, 0)`);
      context.fillStyle = gradient;
      const [x, y] = [-(layer.at[0] / 100) * width, -((layer.at[1] / 100) * height) / squeeze];
      context.fillRect(x, y, width, height / squeeze);
    }
    context.restore();
  }
}

// Paints the picture into `canvas` for a window of `view` CSS pixels at
// `scale` device pixels each; false when it cannot (no 2D context, a
// colour the canvas refuses), and the page keeps its CSS layers.
export function paintPicture(
  canvas: HTMLCanvasElement,
  layers: readonly ShellLayer[],
  image: PictureImage | null,
  view: { width: number; height: number },
  scale: number,
): boolean {
  const width = Math.max(1, Math.round(view.width * scale));
  const height = Math.max(1, Math.round(view.height * scale));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const context = canvas.getContext('2d', { alpha: false });
  if (!context) return false;
  try {
    paintShell(context, layers, width, height);
    const source = image?.element;
    if (image && source && source.naturalWidth > 0) {
      const rect = fitRect({ width: source.naturalWidth, height: source.naturalHeight }, { width, height }, image.fit);
      context.globalAlpha = image.opacity;
      context.drawImage(source, rect.x, rect.y, rect.width, rect.height);
      context.globalAlpha = 1;
    }
    return true;
  } catch {
    return false;
  }
}
