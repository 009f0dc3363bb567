// Saved and stored workspaces come from outside the running code (local
// storage, the library, hand-edited text), so they are checked before use:
// a text of the wrong shape is refused, and a tree with loose ends (a leaf
// without its block, a split with fewer than two children, shares whose
// count or sum is off) is mended instead of crashing the renderer.

import { equalShares, sizesFit } from './layout';
import { BLOCK_KINDS, type Block, type BlockKind, type LayoutNode, type Workspace } from './types';

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export function normaliseBlocks(raw: unknown): Record<string, Block> {
  const out: Record<string, Block> = {};
  if (!isRecord(raw)) return out;
  for (const [key, value] of Object.entries(raw)) {
    if (!isRecord(value) || !BLOCK_KINDS.includes(value.kind as BlockKind)) continue;
    const id = typeof value.id === 'string' && value.id ? value.id : key;
    if (id !== key) continue; // the map key is how leaves find a block
    out[key] = { ...(value as object), id, kind: value.kind as BlockKind, title: typeof value.title === 'string' ? value.title : '' } as Block;
  }
  return out;
}

// Shares that are the right count but do not sum to 100 are rescaled; any
// other bad list becomes equal shares.
function mendSizes(sizes: unknown, count: number): number[] {
  if (sizesFit(sizes, count)) return sizes;
  if (Array.isArray(sizes) && sizes.length === count && sizes.every((s) => typeof s === 'number' && Number.isFinite(s) && s > 0)) {
    const sum = (sizes as number[]).reduce((a, b) => a + b, 0);
    return (sizes as number[]).map((s) => (s * 100) / sum);
  }
  return equalShares(count);
}

export function normaliseTree(raw: unknown, blocks: Record<string, Block>): LayoutNode | null {
  if (!isRecord(raw) || typeof raw.nodeId !== 'string' || !raw.nodeId) return null;
  if (raw.type === 'leaf') {
    return typeof raw.blockId === 'string' && blocks[raw.blockId]
      ? { type: 'leaf', nodeId: raw.nodeId, blockId: raw.blockId }
      : null;
  }
  if (raw.type !== 'split' || !Array.isArray(raw.children)) return null;
  const direction = raw.direction === 'vertical' ? 'vertical' : raw.direction === 'horizontal' ? 'horizontal' : null;
  if (!direction) return null;
  const kept: { node: LayoutNode; size: unknown }[] = [];
  raw.children.forEach((child, i) => {
    const node = normaliseTree(child, blocks);
    if (node) kept.push({ node, size: Array.isArray(raw.sizes) ? raw.sizes[i] : undefined });
  });
  if (kept.length === 0) return null;
  if (kept.length === 1) return kept[0]!.node;
  const sizes = kept.length === raw.children.length ? raw.sizes : kept.map((k) => k.size);
  return {
    type: 'split', nodeId: raw.nodeId, direction,
    sizes: mendSizes(sizes, kept.length),
    children: kept.map((k) => k.node),
  };
}

export interface SnapshotContent {
  root: LayoutNode | null;
  blocks: Record<string, Block>;
}

// A saved snapshot text, or null when it is not JSON of the snapshot shape.
export function parseSnapshot(text: string): SnapshotContent | null {
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(raw) || !isRecord(raw.blocks) || !('root' in raw)) return null;
  if (raw.root !== null && !isRecord(raw.root)) return null;
  const blocks = normaliseBlocks(raw.blocks);
  return { root: normaliseTree(raw.root, blocks), blocks };
}

// A stored workspace, mended; null when it is not one at all.
export function normaliseWorkspace(raw: unknown): Workspace | null {
  if (!isRecord(raw) || typeof raw.id !== 'string' || !raw.id) return null;
  const blocks = normaliseBlocks(raw.blocks);
  const root = normaliseTree(raw.root, blocks);
  const ws: Workspace = {
    ...(raw as object),
    id: raw.id,
    name: typeof raw.name === 'string' ? raw.name : 'Workspace',
    root,
    blocks,
    maximizedNodeId: typeof raw.maximizedNodeId === 'string' ? raw.maximizedNodeId : null,
  } as Workspace;
  if (!isRecord(raw.project) || typeof raw.project.root !== 'string') delete ws.project;
  return ws;
}
