// The command center's dispatch tracers: which dispatch events are new to
// it, and the path of the dot each one draws from the backlog to the
// member's row. Only events after the newest one drawn (at first, after the
// opening) are drawn, and only between two boxes inside the command center.

import type { DispatchEvent } from '../../tasks/model/task';

export const TRACER_MS = 760;

export interface Box { left: number; top: number; width: number; height: number }
export interface TracerPath { x: number; y: number; dx: number; dy: number }

// The events newer than `drawnUpTo`, and the new mark.
export function newDispatches(events: readonly DispatchEvent[], drawnUpTo: number): { fresh: DispatchEvent[]; drawnUpTo: number } {
  const fresh = events.filter((e) => e.at > drawnUpTo);
  return { fresh, drawnUpTo: fresh.reduce((newest, e) => Math.max(newest, e.at), drawnUpTo) };
}

const visible = (b: Box) => b.width > 0 && b.height > 0;
const centre = (b: Box) => ({ x: b.left + b.width / 2, y: b.top + b.height / 2 });
const inside = (p: { x: number; y: number }, b: Box) => p.x >= b.left && p.x <= b.left + b.width && p.y >= b.top && p.y <= b.top + b.height;

// From the backlog's centre to the row's, relative to the command center;
// none when a box is hidden or the row's centre lies outside it (scrolled
// away in its card list).
export function tracerPath(backlog: Box | null, row: Box | null, center: Box): TracerPath | null {
  if (!backlog || !row || !visible(backlog) || !visible(row)) return null;
  const from = centre(backlog);
  const to = centre(row);
  if (!inside(to, center)) return null;
  return { x: from.x - center.left, y: from.y - center.top, dx: to.x - from.x, dy: to.y - from.y };
}
