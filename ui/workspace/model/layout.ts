// The pure layout-tree functions behind every WorkspaceStore operation. They
// never edit a node in place: a change copies only the nodes on the path to
// it, so untouched subtrees keep their identity (and memoised panes do not
// re-render). New node ids come from the caller's id source.

import type { IdSource } from '../../base/model/ids';
import type { DropZone, EdgeZone, LayoutNode, LeafNode, SplitDirection, SplitNode } from './types';

export type Path = number[];

export function equalShares(n: number): number[] {
  return Array.from({ length: n }, () => 100 / n);
}

// A split of k children takes a new child at `index`: the newcomer gets
// 100/(k+1) and the old shares shrink in proportion.
export function insertShare(sizes: number[], index: number): number[] {
  const k = sizes.length;
  const share = 100 / (k + 1);
  const scaled = sizes.map((s) => (s * (100 - share)) / 100);
  scaled.splice(index, 0, share);
  return scaled;
}

export function insertChild(split: SplitNode, index: number, child: LayoutNode): SplitNode {
  const children = [...split.children];
  children.splice(index, 0, child);
  return { ...split, children, sizes: insertShare(fittedSizes(split), index) };
}

// The sizes of a split with exactly one share per child (equal shares when
// the stored ones do not fit), so the share rule never sees a broken list.
export function fittedSizes(split: SplitNode): number[] {
  return sizesFit(split.sizes, split.children.length) ? split.sizes : equalShares(split.children.length);
}

export function sizesFit(sizes: unknown, count: number): sizes is number[] {
  if (!Array.isArray(sizes) || sizes.length !== count) return false;
  if (!sizes.every((s) => typeof s === 'number' && Number.isFinite(s) && s >= 0)) return false;
  const sum = sizes.reduce((a, b) => a + b, 0);
  return Math.abs(sum - 100) < 0.5;
}

// The smallest share a panel may be dragged to: 10 %, or less when more than
// ten panels share one split, so they still fit.
export function panelMinimum(count: number): number {
  return count > 0 ? Math.min(10, 100 / count) : 10;
}

export function makeSplit(newId: IdSource, direction: SplitDirection, children: LayoutNode[]): SplitNode {
  return { type: 'split', nodeId: newId(), direction, sizes: equalShares(children.length), children };
}

// Depth-first, children in order, first match.
export function findPath(root: LayoutNode | null, nodeId: string): Path | null {
  if (!root) return null;
  if (root.nodeId === nodeId) return [];
  if (root.type !== 'split') return null;
  for (let i = 0; i < root.children.length; i += 1) {
    const sub = findPath(root.children[i] ?? null, nodeId);
    if (sub) return [i, ...sub];
  }
  return null;
}

export function nodeAt(root: LayoutNode | null, path: Path): LayoutNode | null {
  let node: LayoutNode | null = root;
  for (const i of path) {
    if (!node || node.type !== 'split') return null;
    node = node.children[i] ?? null;
  }
  return node;
}

export function findNode(root: LayoutNode | null, nodeId: string): LayoutNode | null {
  const path = findPath(root, nodeId);
  return path ? nodeAt(root, path) : null;
}

export function leaves(root: LayoutNode | null): LeafNode[] {
  if (!root) return [];
  if (root.type === 'leaf') return [root];
  return root.children.flatMap(leaves);
}

// Replaces the node at `path`, copying the splits above it.
export function replaceAt(root: LayoutNode, path: Path, node: LayoutNode): LayoutNode {
  if (path.length === 0) return node;
  const [head, ...rest] = path;
  if (root.type !== 'split' || head === undefined) return root;
  const child = root.children[head];
  if (!child) return root;
  const children = [...root.children];
  children[head] = replaceAt(child, rest, node);
  return { ...root, children };
}

// Takes the node out of its parent. A parent left with one child becomes
// that child; one left with several gets equal shares; removing the root
// leaves null. `found` tells a missing id apart from an emptied tree.
export function removeNode(root: LayoutNode | null, nodeId: string): { root: LayoutNode | null; found: boolean } {
  const path = findPath(root, nodeId);
  if (!root || !path) return { root, found: false };
  return { root: removeAtPath(root, path), found: true };
}

function removeAtPath(node: LayoutNode, path: Path): LayoutNode | null {
  if (path.length === 0) return null;
  if (node.type !== 'split') return node;
  const [head, ...rest] = path as [number, ...number[]];
  const target = node.children[head];
  if (!target) return node;
  const replaced = removeAtPath(target, rest);
  const children = [...node.children];
  if (replaced) {
    children[head] = replaced;
    return { ...node, children };
  }
  children.splice(head, 1);
  if (children.length === 0) return null;
  if (children.length === 1) return children[0]!;
  return { ...node, children, sizes: equalShares(children.length) };
}

// addRootBlock: the first leaf becomes the root; a horizontal root takes the
// leaf as its last child; any other root is wrapped in a new horizontal
// 50/50 split.
export function appendToRoot(root: LayoutNode | null, leaf: LeafNode, newId: IdSource): LayoutNode {
  if (!root) return leaf;
  if (root.type === 'split' && root.direction === 'horizontal') {
    return insertChild(root, root.children.length, leaf);
  }
  return { type: 'split', nodeId: newId(), direction: 'horizontal', sizes: [50, 50], children: [root, leaf] };
}

// splitBlock: the leaf becomes a 50/50 split of itself and the new leaf.
export function splitLeaf(
  root: LayoutNode | null,
  nodeId: string,
  direction: SplitDirection,
  newLeaf: LeafNode,
  newId: IdSource,
): LayoutNode | null {
  const path = findPath(root, nodeId);
  const node = path && nodeAt(root, path);
  if (!root || !path || !node || node.type !== 'leaf') return root;
  const split: SplitNode = { type: 'split', nodeId: newId(), direction, sizes: [50, 50], children: [node, newLeaf] };
  return replaceAt(root, path, split);
}

export function setSizesAt(root: LayoutNode | null, nodeId: string, sizes: number[]): LayoutNode | null {
  const path = findPath(root, nodeId);
  const node = path && nodeAt(root, path);
  if (!root || !path || !node || node.type !== 'split') return root;
  if (!sizesFit(sizes, node.children.length)) return root;
  return replaceAt(root, path, { ...node, sizes: [...sizes] });
}

// Rows per grid size; other counts use round(sqrt(n)) rows.
const GRID_ROWS: Record<number, [number, number]> = {
  1: [1, 1], 2: [1, 2], 4: [2, 2], 6: [2, 3], 8: [2, 4], 10: [2, 5], 12: [3, 4],
};

export function gridShape(count: number): { rows: number; cols: number; n: number } {
  const n = Math.max(1, Math.floor(Number.isFinite(count) ? count : 1));
  const fixed = GRID_ROWS[n];
  if (fixed) return { rows: fixed[0], cols: fixed[1], n };
  const rows = Math.max(1, Math.round(Math.sqrt(n)));
  return { rows, cols: Math.ceil(n / rows), n };
}

// The panes row by row: each row takes min(cols, left) panes; anything left
// after the last row joins it.
export function gridRows(count: number): number[] {
  const { rows, cols, n } = gridShape(count);
  const out: number[] = [];
  let left = n;
  for (let r = 0; r < rows && left > 0; r += 1) {
    const take = Math.min(cols, left);
    out.push(take);
    left -= take;
  }
  if (left > 0 && out.length > 0) out[out.length - 1]! += left;
  return out;
}

export function buildGrid(leafNodes: LeafNode[], newId: IdSource): LayoutNode | null {
  if (leafNodes.length === 0) return null;
  if (leafNodes.length === 1) return leafNodes[0]!;
  const rows: LayoutNode[] = [];
  let next = 0;
  for (const width of gridRows(leafNodes.length)) {
    const row = leafNodes.slice(next, next + width);
    next += width;
    rows.push(row.length === 1 ? row[0]! : makeSplit(newId, 'horizontal', row));
  }
  return rows.length === 1 ? rows[0]! : makeSplit(newId, 'vertical', rows);
}

const zoneDirection = (zone: EdgeZone): SplitDirection =>
  zone === 'left' || zone === 'right' ? 'horizontal' : 'vertical';
const zoneBefore = (zone: EdgeZone): boolean => zone === 'left' || zone === 'top';

// A pane header dropped on another pane: the centre swaps the two panes'
// blocks; an edge moves the source next to the target, into the target's
// parent when it runs the same way, else into a new 50/50 split.
export function moveLeaf(
  root: LayoutNode | null,
  sourceId: string,
  targetId: string,
  zone: DropZone,
  newId: IdSource,
): LayoutNode | null {
  if (!root || sourceId === targetId) return root;
  const sourcePath = findPath(root, sourceId);
  const targetPath = findPath(root, targetId);
  const source = sourcePath && nodeAt(root, sourcePath);
  const target = targetPath && nodeAt(root, targetPath);
  if (!sourcePath || !targetPath || source?.type !== 'leaf' || target?.type !== 'leaf') return root;

  if (zone === 'center') {
    const swapped = replaceAt(root, sourcePath, { ...source, blockId: target.blockId });
    return replaceAt(swapped, targetPath, { ...target, blockId: source.blockId });
  }

  const without = removeAtPath(root, sourcePath);
  const newTargetPath = findPath(without, targetId);
  if (!without || !newTargetPath) return root;
  const direction = zoneDirection(zone);
  const before = zoneBefore(zone);
  const parentPath = newTargetPath.slice(0, -1);
  const parent = newTargetPath.length > 0 ? nodeAt(without, parentPath) : null;
  if (parent?.type === 'split' && parent.direction === direction) {
    const at = newTargetPath[newTargetPath.length - 1]! + (before ? 0 : 1);
    return replaceAt(without, parentPath, insertChild(parent, at, source));
  }
  const split: SplitNode = {
    type: 'split', nodeId: newId(), direction, sizes: [50, 50],
    children: before ? [source, target] : [target, source],
  };
  return replaceAt(without, newTargetPath, split);
}

// A pane dropped on a window edge: it leaves its place and becomes the first
// or last child of the root (the only pane stays where it is).
export function moveLeafToRoot(root: LayoutNode | null, nodeId: string, zone: EdgeZone, newId: IdSource): LayoutNode | null {
  const path = findPath(root, nodeId);
  const leaf = path && nodeAt(root, path);
  if (!root || !path || leaf?.type !== 'leaf') return root;
  const rest = removeAtPath(root, path);
  if (!rest) return root;
  const direction = zoneDirection(zone);
  const first = zoneBefore(zone);
  if (rest.type === 'split' && rest.direction === direction) {
    return insertChild(rest, first ? 0 : rest.children.length, leaf);
  }
  return {
    type: 'split', nodeId: newId(), direction, sizes: [50, 50],
    children: first ? [leaf, rest] : [rest, leaf],
  };
}

// New node ids everywhere and leaves pointed at the renamed blocks (a saved
// workspace opened twice must not share ids with itself).
export function remapTree(root: LayoutNode | null, blockIds: Map<string, string>, newId: IdSource): LayoutNode | null {
  if (!root) return null;
  if (root.type === 'leaf') return { type: 'leaf', nodeId: newId(), blockId: blockIds.get(root.blockId) ?? root.blockId };
  return { ...root, nodeId: newId(), children: root.children.map((c) => remapTree(c, blockIds, newId)!) };
}
