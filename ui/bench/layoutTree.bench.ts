// Figures for the layout tree at 64 panes: a split, a move onto another
// pane and the snapshot text of the workspace (uncached: each run takes a
// new workspace record). Run with `npx vitest bench --run`.

import { bench, describe } from 'vitest';
import { buildGrid, leaves, moveLeaf, splitLeaf } from '../workspace/model/layout';
import { snapshotText } from '../workspace/model/snapshot';
import type { Block, LeafNode, Workspace } from '../workspace/model/types';

let n = 0;
const id = () => `id-${++n}`;
const blocks: Record<string, Block> = {};
const leafNodes: LeafNode[] = Array.from({ length: 64 }, (_, i) => {
  const blockId = `b${i}`;
  blocks[blockId] = { id: blockId, kind: 'terminal', title: `pane ${i}`, shell: 'bash', cwd: '/home/u/project', ptyId: `pty-${i}`, status: 'idle' };
  return { type: 'leaf', nodeId: `n${i}`, blockId };
});
const root = buildGrid(leafNodes, id)!;
const all = leaves(root);
const workspace: Workspace = { id: 'w', name: 'bench', root, blocks, maximizedNodeId: null };

describe('layout tree of 64 panes', () => {
  bench('split a pane', () => {
    splitLeaf(root, all[37]!.nodeId, 'vertical', { type: 'leaf', nodeId: id(), blockId: 'new' }, id);
  });
  bench('move a pane onto another (left zone)', () => {
    moveLeaf(root, all[3]!.nodeId, all[60]!.nodeId, 'left', id);
  });
  bench('snapshot text', () => {
    snapshotText({ ...workspace });
  });
});
