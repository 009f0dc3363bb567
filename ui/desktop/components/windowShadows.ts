// The desktop windows' drop shadows, drawn from a picture blurred once.
// A blurred box-shadow is blurred again on every repaint it meets: while a
// window is dragged, every window whose shadow the moved area touches
// blurred its whole shadow each frame, which on a software rasteriser cost
// more than the rest of the frame. The same shadow (a rounded box of the
// window's radius, offset and blurred as the CSS one, nothing under the
// window itself, as box-shadow draws) is painted into a small picture once
// and stretched around each window in nine parts, which only copies pixels.

export interface ShadowLook {
  blur: number;
  offsetY: number;
  alpha: number;
}

// As the box-shadows in desktop.css: a window, and the focused one.
export const WINDOW_SHADOW: ShadowLook = { blur: 40, offsetY: 12, alpha: 0.5 };
export const FOCUSED_SHADOW: ShadowLook = { blur: 50, offsetY: 16, alpha: 0.6 };
export const WINDOW_RADIUS = 10;

// How far the picture reaches past the window on each side, and where it
// is cut into its nine parts (from each edge, in pixels of the picture).
export function shadowGeometry(look: ShadowLook, radius = WINDOW_RADIUS) {
  const pad = look.blur + look.offsetY;
  const reach = radius + look.blur + look.offsetY;
  // The box inside the picture: its corners and their blur, and 2 px of
  // straight edge between them that the nine parts stretch.
  const box = 2 * reach + 2;
  return { pad, slice: pad + reach, box, size: box + 2 * pad };
}

function roundedBox(ctx: OffscreenCanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
  ctx.fill();
}

export async function shadowPicture(look: ShadowLook, radius = WINDOW_RADIUS): Promise<Blob | null> {
  if (typeof OffscreenCanvas !== 'function') return null;
  const { pad, box, size } = shadowGeometry(look, radius);
  const canvas = new OffscreenCanvas(size, size);
  const ctx = canvas.getContext('2d');
  if (!ctx || typeof ctx.roundRect !== 'function') return null;
  // The box itself is drawn off the picture; only its shadow lands on it.
  ctx.shadowColor = `rgba(0, 0, 0, ${look.alpha})`;
  ctx.shadowBlur = look.blur;
  ctx.shadowOffsetX = size;
  ctx.shadowOffsetY = look.offsetY;
  ctx.fillStyle = '#000';
  roundedBox(ctx, pad - size, pad, box, box, radius);
  // Nothing under the window: box-shadow leaves the box itself out.
  ctx.shadowColor = 'transparent';
  ctx.globalCompositeOperation = 'destination-out';
  roundedBox(ctx, pad, pad, box, box, radius);
  return canvas.convertToBlob({ type: 'image/png' });
}

// The CSS variables desktop.css draws the shadows with, for both looks.
export function shadowVariables(pictures: { window: string; focused: string }): Record<string, string> {
  const vars: Record<string, string> = {};
  for (const [name, look, url] of [['window', WINDOW_SHADOW, pictures.window], ['focused', FOCUSED_SHADOW, pictures.focused]] as const) {
    const { pad, slice } = shadowGeometry(look);
    vars[`--desk-shadow-${name}`] = `url("${url}")`;
    vars[`--desk-shadow-${name}-pad`] = `${pad}px`;
    vars[`--desk-shadow-${name}-slice`] = String(slice);
  }
  return vars;
}

let made: Promise<Record<string, string> | null> | null = null;

// Made once per page; null where the page cannot draw them (the CSS
// box-shadows stay).
export function windowShadowVariables(): Promise<Record<string, string> | null> {
  made ??= Promise.all([shadowPicture(WINDOW_SHADOW), shadowPicture(FOCUSED_SHADOW)]).then(([window, focused]) =>
    (window && focused ? shadowVariables({ window: URL.createObjectURL(window), focused: URL.createObjectURL(focused) }) : null),
  ).catch(() => null);
  return made;
}
