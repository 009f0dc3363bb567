// The VR view's keys: Escape steps back (status panel, warp, VR mode); "]"
// and "[" cycle the bodies, "1"–"9" jump to one, "w" to the pane that has
// waited longest. With Alt (and neither Ctrl nor Meta) they work in either
// view; without it only on the star map and while the focus is not in a
// text field, an editable element or a terminal.

import type { PaneStatusRecord } from '../../base/model/paneStatusStore';

export type VrKeyAction =
  | { kind: 'escape' }
  | { kind: 'next' }
  | { kind: 'prev' }
  | { kind: 'jump'; index: number }
  | { kind: 'awaiting' };

export interface VrKeyEvent { key: string; altKey: boolean; ctrlKey: boolean; metaKey: boolean }

export interface VrKeyContext { warped: boolean; typingTarget: boolean; modalOpen: boolean }

export function vrKeyAction(e: VrKeyEvent, ctx: VrKeyContext): VrKeyAction | null {
  if (ctx.modalOpen) return null;
  if (e.key === 'Escape') return { kind: 'escape' };
  const withAlt = e.altKey && !e.ctrlKey && !e.metaKey;
  if (!withAlt && (ctx.warped || ctx.typingTarget)) return null;
  if (e.key === ']') return { kind: 'next' };
  if (e.key === '[') return { kind: 'prev' };
  if (e.key === 'w' || e.key === 'W') return { kind: 'awaiting' };
  if (/^[1-9]$/.test(e.key)) return { kind: 'jump', index: Number(e.key) - 1 };
  return null;
}

// The body to warp to for a cycling or jump key, given the one focused now.
export function cycleTarget(ids: readonly string[], focused: string | null, action: VrKeyAction): string | null {
  if (ids.length === 0) return null;
  const at = focused ? ids.indexOf(focused) : -1;
  switch (action.kind) {
    case 'next': return ids[at < 0 ? 0 : (at + 1) % ids.length]!;
    case 'prev': return ids[at < 0 ? ids.length - 1 : (at - 1 + ids.length) % ids.length]!;
    case 'jump': return ids[action.index] ?? null;
    default: return null;
  }
}

// The awaiting pane whose status began first; null when none awaits.
export function longestAwaiting(ids: readonly string[], byId: Readonly<Record<string, PaneStatusRecord>>): string | null {
  let best: string | null = null;
  let since = Infinity;
  for (const id of ids) {
    const r = byId[id];
    if (r?.status !== 'awaiting') continue;
    const t = typeof r.statusSince === 'number' ? r.statusSince : Infinity;
    if (best === null || t < since) {
      best = id;
      since = t;
    }
  }
  return best;
}

export const VR_FOOTER = {
  warped: 'esc orbit · alt+[ ] cycle · alt+1-9 jump · alt+w awaiting',
  ambient: '[ ] cycle · 1-9 jump · w awaiting · esc exit',
} as const;
