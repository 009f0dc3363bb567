// The VR star map's bodies: the terminal and console panes of a workspace in
// layout order, each on an orbit and at an angle fixed by a hash of its id
// (so a pane always lands at the same place), sized by its token use and
// coloured by its status.

import { leaves } from '../../workspace/model/layout';
import { isSessionKind } from '../../workspace/model/blocks';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';
import type { Block, Workspace } from '../../workspace/model/types';

// FNV-1a, 32 bits, over the UTF-16 code units of the text.
export function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

export interface Body { id: string; label: string; block: Block }

export function bodiesOf(ws: Workspace | undefined): Body[] {
  if (!ws) return [];
  const seen = new Set<string>();
  const out: Body[] = [];
  for (const leaf of leaves(ws.root)) {
    const block = ws.blocks[leaf.blockId];
    if (!block || !isSessionKind(block) || seen.has(block.id)) continue;
    seen.add(block.id);
    out.push({ id: block.id, label: block.title || block.shellLabel || 'pane', block });
  }
  return out;
}

export interface Placement { id: string; orbit: number; angle: number; radius: number; x: number; y: number }

export interface OrbitLayout {
  cx: number;
  cy: number;
  radii: number[];
  placements: Placement[];
}

const GOLDEN = 0.6180339887498949;

export const orbitCount = (bodies: number): number => (bodies <= 6 ? 2 : 3);

export function orbitLayout(ids: readonly string[], width: number, height: number): OrbitLayout {
  const cx = width / 2;
  const cy = height / 2;
  const R = (Math.min(width, height) / 2) * 0.82;
  const inner = 0.4 * R;
  const n = orbitCount(ids.length);
  const radii = Array.from({ length: n }, (_, k) => inner + ((R - inner) * k) / (n - 1));
  const placements = ids.map((id) => {
    const seed = fnv1a(id);
    const orbit = seed % n;
    const product = seed * GOLDEN;
    const angle = (product - Math.floor(product)) * Math.PI * 2;
    const radius = radii[orbit]!;
    return { id, orbit, angle, radius, x: cx + radius * Math.cos(angle), y: cy + radius * Math.sin(angle) };
  });
  return { cx, cy, radii, placements };
}

export function tokenFill(record: PaneStatusRecord | undefined): number {
  const t = record?.tokens;
  const l = record?.tokenLimit;
  if (typeof t !== 'number' || typeof l !== 'number' || l <= 0) return 0;
  return Math.min(1, Math.max(0, t / l));
}

export const bodySize = (fill: number): number => Math.max(3, 5 + 18 * fill);

export interface Accents { cyan: string; magenta: string }
export const DEFAULT_ACCENTS: Accents = { cyan: '#5EE8FF', magenta: '#FF4DD2' };

export const STATUS_COLORS = { awaiting: '#F5A623', done: '#7ED98A', error: '#FF6B6B', idle: '#7C969F' } as const;

export function bodyColor(status: string | undefined, accents: Accents): string {
  switch (status) {
    case 'thinking': return accents.cyan;
    case 'speaking': return accents.magenta;
    case 'awaiting': return STATUS_COLORS.awaiting;
    case 'done': return STATUS_COLORS.done;
    case 'error': return STATUS_COLORS.error;
    default: return STATUS_COLORS.idle;
  }
}

// The inner glow around a warped pane.
export function warpGlowColor(status: string | undefined): string {
  return bodyColor(status, DEFAULT_ACCENTS);
}

export const bodyAlpha = (status: string | undefined): number =>
  (status === 'idle' || status === undefined ? 0.5 : status === 'done' ? 0.7 : 0.95);

// The body nearest to (x, y) within `reach` pixels, or null.
export function nearestBody(placements: readonly Placement[], x: number, y: number, reach = 28): string | null {
  let best: string | null = null;
  let bestD = reach;
  for (const p of placements) {
    const d = Math.hypot(p.x - x, p.y - y);
    if (d <= bestD) {
      best = p.id;
      bestD = d;
    }
  }
  return best;
}

// Share of the tokens used over the bodies that report both tokens and a limit.
export function tokenShare(records: readonly (PaneStatusRecord | undefined)[]): number {
  let used = 0;
  let limit = 0;
  for (const r of records) {
    if (typeof r?.tokens === 'number' && typeof r.tokenLimit === 'number' && r.tokenLimit > 0) {
      used += r.tokens;
      limit += r.tokenLimit;
    }
  }
  return limit > 0 ? Math.min(1, used / limit) : 0;
}
