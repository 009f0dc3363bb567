// The command center ("The War Table"): whether it is shown, and the
// figures it draws from every workspace: the status counts and token
// pressure of the summary, each workspace's panes in layout order, the
// panes that need the user, and the stars of its backdrop.

import { createStore, type StoreApi } from 'zustand/vanilla';
import { isSessionKind } from '../../workspace/model/blocks';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';
import type { Block, LayoutNode, Workspace } from '../../workspace/model/types';

export interface CommandCenterState {
  enabled: boolean;
  enable(): void;
  disable(): void;
  toggle(): void;
}

export type CommandCenterStore = StoreApi<CommandCenterState>;

// Whether it is shown; the page's root makes one for the program.
export const createCommandCenterStore = (): CommandCenterStore => createStore<CommandCenterState>()((set) => ({
  enabled: false,
  enable: () => set({ enabled: true }),
  disable: () => set({ enabled: false }),
  toggle: () => set((s) => ({ enabled: !s.enabled })),
}));

type StatusById = Readonly<Record<string, PaneStatusRecord>>;

const statusIn = (byId: StatusById, id: string): string => byId[id]?.status ?? 'idle';

export interface Summary {
  ready: number;
  working: number;
  awaiting: number;
  queued: number;
  // Percent of the token limits used, over the panes that know both.
  pressure: number;
}

export function summaryOf(workspaces: readonly Workspace[], byId: StatusById, queued: number): Summary {
  const s: Summary = { ready: 0, working: 0, awaiting: 0, queued, pressure: 0 };
  let tokens = 0;
  let limit = 0;
  for (const ws of workspaces) {
    for (const block of Object.values(ws.blocks)) {
      if (!isSessionKind(block)) continue;
      const status = statusIn(byId, block.id);
      if (status === 'idle' || status === 'done') s.ready += 1;
      else if (status === 'thinking' || status === 'speaking') s.working += 1;
      else if (status === 'awaiting') s.awaiting += 1;
      const t = byId[block.id]?.tokens;
      const l = byId[block.id]?.tokenLimit;
      if (typeof t === 'number' && typeof l === 'number') {
        tokens += t;
        limit += l;
      }
    }
  }
  s.pressure = limit > 0 ? Math.round((100 * tokens) / limit) : 0;
  return s;
}

export const allIdle = (s: Summary): boolean => s.working === 0 && s.awaiting === 0 && s.queued === 0;
export const PRESSURE_WARN = 80;

// A depth-first walk of the tree, each block once, then the blocks of the
// map that the tree does not name.
export function blocksInLayoutOrder(ws: Workspace): Block[] {
  const seen = new Set<string>();
  const out: Block[] = [];
  const walk = (node: LayoutNode | null) => {
    if (!node) return;
    if (node.type === 'leaf') {
      const block = ws.blocks[node.blockId];
      if (block && !seen.has(block.id)) {
        seen.add(block.id);
        out.push(block);
      }
      return;
    }
    node.children.forEach(walk);
  };
  walk(ws.root);
  for (const block of Object.values(ws.blocks)) if (!seen.has(block.id)) out.push(block);
  return out;
}

export interface Attention { block: Block; workspaceId: string; status: string }

// Terminal and console panes waiting for the user or failed.
export function needingAttention(workspaces: readonly Workspace[], byId: StatusById): Attention[] {
  return workspaces.flatMap((ws) => Object.values(ws.blocks).flatMap((block) => {
    if (!isSessionKind(block)) return [];
    const status = statusIn(byId, block.id);
    return status === 'awaiting' || status === 'error' ? [{ block, workspaceId: ws.id, status }] : [];
  }));
}

// ---- The constellation backdrop ----

export interface Star { x: number; y: number; r: number; strength: number; phase: number }
export interface Streak { x: number; y: number; dx: number; dy: number; length: number; opacity: number }

const between = (random: () => number, lo: number, hi: number) => lo + random() * (hi - lo);

export function starfield(width: number, height: number, random: () => number): { stars: Star[]; streaks: Streak[] } {
  const count = Math.min(110, Math.round((width * height) / 9500));
  const stars = Array.from({ length: count }, () => ({
    x: random() * width, y: random() * height, r: between(random, 0.3, 1.4),
    strength: between(random, 0.15, 0.55), phase: random() * Math.PI * 2,
  }));
  const streaks = Array.from({ length: Math.min(6, Math.round(count / 18)) }, () => {
    const angle = random() * Math.PI * 2;
    const speed = between(random, 0.04, 0.1);
    return {
      x: random() * width, y: random() * height, dx: Math.cos(angle) * speed, dy: Math.sin(angle) * speed,
      length: between(random, 10, 28), opacity: between(random, 0.05, 0.13),
    };
  });
  return { stars, streaks };
}

export const starOpacity = (star: Star, t: number): number => star.strength * (0.55 + 0.45 * Math.sin(t / 1500 + star.phase));

// Moves a streak one frame, wrapping it 24 pixels beyond the edges.
export function moveStreak(s: Streak, width: number, height: number): Streak {
  const margin = 24;
  let x = s.x + s.dx;
  let y = s.y + s.dy;
  if (x < -margin) x = width + margin;
  else if (x > width + margin) x = -margin;
  if (y < -margin) y = height + margin;
  else if (y > height + margin) y = -margin;
  return { ...s, x, y };
}
