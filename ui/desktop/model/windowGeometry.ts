// Where desktop windows go on the stage (all figures in CSS pixels, relative
// to the stage's top-left corner; the 34 px menu bar is the stage's top):
// dragging with its clamp, the snap preview from the edge bands, resizing
// with its minimum, the rectangle a maximized window covers, and moving a
// window whose title bar has left the stage back into it.

export const MENU_BAR_H = 34;
export const TITLE_BAR_H = 30;
export const MIN_W = 360;
export const MIN_H = 240;
const EDGE_BAND = 46;
const MARGIN = 14;
// How much of a title bar has to stay on the stage to be grabbed.
const GRIP = 48;

export interface Rect { x: number; y: number; w: number; h: number }
export interface StageSize { width: number; height: number }
export interface Point { x: number; y: number }

export type SnapPreview = (Rect & { kind: 'max' | 'left' | 'right' | 'bottom-left' | 'bottom-right' });

export const maximizedRect = (stage: StageSize): Rect =>
  ({ x: 0, y: MENU_BAR_H, w: stage.width, h: stage.height - MENU_BAR_H });

// The preview a title-bar drag shows with the pointer at `p`, or null.
export function snapPreview(p: Point, stage: StageSize): SnapPreview | null {
  const { width: W, height: H } = stage;
  if (p.y < EDGE_BAND) return { kind: 'max', ...maximizedRect(stage) };
  const half = (W - 3 * MARGIN) / 2;
  const usable = H - MENU_BAR_H - 2 * MARGIN - 80;
  const top = MENU_BAR_H + MARGIN;
  const rightX = 2 * MARGIN + half;
  const lower = p.y > (MENU_BAR_H + H) / 2 + 40;
  const quarter = { y: top + usable / 2 + 7, w: half, h: usable / 2 - 7 };
  const nearLeft = p.x < EDGE_BAND;
  const nearRight = p.x > W - EDGE_BAND;
  if (nearLeft && lower) return { kind: 'bottom-left', x: MARGIN, ...quarter };
  if (nearRight && lower) return { kind: 'bottom-right', x: rightX, ...quarter };
  if (nearLeft) return { kind: 'left', x: MARGIN, y: top, w: half, h: usable };
  if (nearRight) return { kind: 'right', x: rightX, y: top, w: half, h: usable };
  return null;
}

// A title-bar drag by (dx, dy) from where the window was when it began.
export const draggedTo = (start: Point, dx: number, dy: number): Point =>
  ({ x: Math.max(2, start.x + dx), y: Math.max(MENU_BAR_H + 4, start.y + dy) });

export type ResizeEdge = 'e' | 'w' | 's' | 'se';

// A resize from one edge by (dx, dy); the west edge keeps the right edge in place.
export function resizedTo(start: Rect, edge: ResizeEdge, dx: number, dy: number): Rect {
  const next = { ...start };
  if (edge === 'e' || edge === 'se') next.w = Math.max(MIN_W, start.w + dx);
  if (edge === 's' || edge === 'se') next.h = Math.max(MIN_H, start.h + dy);
  if (edge === 'w') {
    next.w = Math.max(MIN_W, start.w - dx);
    next.x = start.x + start.w - next.w;
  }
  return next;
}

// The same rectangle when its title bar can still be grabbed on this stage;
// otherwise moved (not resized) so that as much of it as fits is on the stage.
export function keptReachable(r: Rect, stage: StageSize): Rect {
  const { width: W, height: H } = stage;
  let { x, y } = r;
  if (x + r.w < GRIP || x > W - GRIP) x = Math.min(Math.max(2, x), Math.max(2, W - r.w));
  if (y < MENU_BAR_H || y > H - TITLE_BAR_H) y = Math.min(Math.max(MENU_BAR_H + 4, y), Math.max(MENU_BAR_H + 4, H - r.h));
  return x === r.x && y === r.y ? r : { ...r, x, y };
}

// Two rectangles overlap by more than `by` pixels in width and in height.
export function overlapsBy(a: Rect, b: Rect, by: number): boolean {
  const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
  const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return w > by && h > by;
}
