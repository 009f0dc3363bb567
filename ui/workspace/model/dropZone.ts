// Where a pane dragged by its header lands on another pane: the middle box
// swaps, otherwise the nearer pair of edges decides the side.

import type { DropZone, EdgeZone } from './types';

// x and y are the pointer's position as fractions of the pane's width and
// height.
export function dropZone(x: number, y: number): DropZone {
  if (x > 0.3 && x < 0.7 && y > 0.3 && y < 0.7) return 'center';
  if (Math.min(x, 1 - x) < Math.min(y, 1 - y)) return x < 0.5 ? 'left' : 'right';
  return y < 0.5 ? 'top' : 'bottom';
}

export const dropLabel = (zone: DropZone): string => (zone === 'center' ? 'SWAP' : `DROP · ${zone.toUpperCase()}`);

export const EDGE_STRIPS: readonly { zone: EdgeZone; label: string }[] = [
  { zone: 'left', label: 'NEW · LEFT' },
  { zone: 'right', label: 'NEW · RIGHT' },
  { zone: 'top', label: 'NEW · TOP' },
  { zone: 'bottom', label: 'NEW · BOTTOM' },
];
