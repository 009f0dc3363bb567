// The pure layout tree: the share rule, removal with collapse, grids, pane
// moves onto panes and window edges, and the id remap of a saved snapshot.

import { describe, expect, it } from 'vitest';
import * as t from './layout';
import type { LayoutNode, LeafNode, SplitNode } from './types';

const counter = (prefix = 'n') => {
  let i = 0;
  return () => `${prefix}${++i}`;
};
const leaf = (id: string): LeafNode => ({ type: 'leaf', nodeId: id, blockId: `b${id}` });
const split = (id: string, direction: 'horizontal' | 'vertical', children: LayoutNode[], sizes?: number[]): SplitNode =>
  ({ type: 'split', nodeId: id, direction, sizes: sizes ?? t.equalShares(children.length), children });

// A compact text of a tree: h(a 50, b 50) for a horizontal split.
function shape(node: LayoutNode | null): string {
  if (!node) return 'null';
  if (node.type === 'leaf') return node.nodeId;
  const parts = node.children.map((c, i) => `${shape(c)} ${Math.round((node.sizes[i] ?? NaN) * 100) / 100}`);
  return `${node.direction[0]}(${parts.join(', ')})`;
}

describe('share rule', () => {
  it.each([
    // [sizes, insert index, result]
    [[50, 50], 2, [33.333, 33.333, 33.333]],
    [[25, 75], 2, [16.667, 50, 33.333]],
    [[25, 75], 0, [33.333, 16.667, 50]],
    [[100 / 3, 100 / 3, 100 / 3], 1, [25, 25, 25, 25]],
  ])('%j insert at %i gives %j', (sizes, index, expected) => {
    const got = t.insertShare(sizes, index);
    expect(got.map((s) => Math.round(s * 1000) / 1000)).toEqual(expected);
    expect(got.reduce((a, b) => a + b, 0)).toBeCloseTo(100, 9);
  });

  it.each([
    // [panel count, minimum share]
    [2, 10], [10, 10], [12, 100 / 12], [64, 100 / 64],
  ])('panel minimum with %i panels is %d %%', (n, min) => {
    expect(t.panelMinimum(n)).toBeCloseTo(min, 9);
    expect(t.panelMinimum(n) * n).toBeLessThanOrEqual(100 + 1e-9);
  });
});

describe('split, add and remove', () => {
  it('splitting right then down nests a vertical split in the right pane', () => {
    const id = counter('s');
    let root: LayoutNode | null = leaf('a');
    root = t.splitLeaf(root, 'a', 'horizontal', leaf('b'), id);
    expect(shape(root)).toBe('h(a 50, b 50)');
    root = t.splitLeaf(root, 'b', 'vertical', leaf('c'), id);
    expect(shape(root)).toBe('h(a 50, v(b 50, c 50) 50)');
  });

  it.each([
    // [what, root before, leaf added, expected shape]
    ['empty workspace: the leaf is the root', null, 'x', 'x'],
    ['a leaf root is wrapped', leaf('a'), 'x', 'h(a 50, x 50)'],
    ['a horizontal root takes it last by the share rule', split('r', 'horizontal', [leaf('a'), leaf('b')]), 'x', 'h(a 33.33, b 33.33, x 33.33)'],
    ['a vertical root is wrapped', split('r', 'vertical', [leaf('a'), leaf('b')]), 'x', 'h(v(a 50, b 50) 50, x 50)'],
  ])('addRootBlock: %s', (_what, root, added, expected) => {
    expect(shape(t.appendToRoot(root, leaf(added), counter()))).toBe(expected);
  });

  it.each([
    // [what, tree, node removed, expected]
    ['one of three resets the other two to 50/50', split('r', 'horizontal', [leaf('a'), leaf('b'), leaf('c')], [20, 30, 50]), 'b', 'h(a 50, c 50)'],
    ['one of two leaves the other as root', split('r', 'horizontal', [leaf('a'), leaf('b')]), 'a', 'b'],
    ['the root leaf leaves null', leaf('a'), 'a', 'null'],
    ['a nested collapse lifts the sibling', split('r', 'horizontal', [leaf('a'), split('s', 'vertical', [leaf('b'), leaf('c')])]), 'c', 'h(a 50, b 50)'],
    ['a whole split', split('r', 'horizontal', [leaf('a'), split('s', 'vertical', [leaf('b'), leaf('c')])]), 's', 'a'],
  ])('remove: %s', (_what, root, id, expected) => {
    const out = t.removeNode(root, id);
    expect(out.found).toBe(true);
    expect(shape(out.root)).toBe(expected);
  });

  it('an unknown id changes nothing and keeps identity', () => {
    const root = split('r', 'horizontal', [leaf('a'), leaf('b')]);
    expect(t.removeNode(root, 'zz')).toEqual({ root, found: false });
    expect(t.splitLeaf(root, 'zz', 'vertical', leaf('c'), counter())).toBe(root);
    expect(t.moveLeaf(root, 'a', 'zz', 'left', counter())).toBe(root);
  });

  it('a change copies only the path: untouched subtrees keep their identity', () => {
    const left = split('l', 'vertical', [leaf('a'), leaf('b')]);
    const root = split('r', 'horizontal', [left, leaf('c')]);
    const next = t.splitLeaf(root, 'c', 'vertical', leaf('d'), counter()) as SplitNode;
    expect(next.children[0]).toBe(left);
  });

  it('setSizesAt refuses sizes whose count or sum is off', () => {
    const root = split('r', 'horizontal', [leaf('a'), leaf('b')]);
    expect(t.setSizesAt(root, 'r', [30, 70])).toMatchObject({ sizes: [30, 70] });
    expect(t.setSizesAt(root, 'r', [30, 30])).toBe(root);
    expect(t.setSizesAt(root, 'r', [100])).toBe(root);
    expect(t.setSizesAt(root, 'a', [50, 50])).toBe(root);
  });
});

describe('grid', () => {
  it.each([
    // [n, rows per line]
    [1, [1]], [2, [2]], [3, [2, 1]], [4, [2, 2]], [5, [3, 2]], [6, [3, 3]], [7, [3, 3, 1]],
    [8, [4, 4]], [9, [3, 3, 3]], [10, [5, 5]], [12, [4, 4, 4]], [0, [1]], [2.9, [2]],
  ])('%d panes lie in rows %j', (n, rows) => {
    expect(t.gridRows(n)).toEqual(rows);
  });

  it.each([
    // [n, shape]
    [1, 'l1'],
    [2, 'h(l1 50, l2 50)'],
    [3, 'v(h(l1 50, l2 50) 50, l3 50)'],
    [12, 'v(h(l1 25, l2 25, l3 25, l4 25) 33.33, h(l5 25, l6 25, l7 25, l8 25) 33.33, h(l9 25, l10 25, l11 25, l12 25) 33.33)'],
  ])('a grid of %d is %s', (n, expected) => {
    const leaves = Array.from({ length: n }, (_, i) => leaf(`l${i + 1}`));
    expect(shape(t.buildGrid(leaves, counter()))).toBe(expected);
  });
});

describe('moveLeaf', () => {
  const row = () => split('r', 'horizontal', [leaf('a'), leaf('b'), leaf('c')], [20, 30, 50]);
  const column = () => split('r', 'vertical', [leaf('a'), leaf('b')], [30, 70]);

  it.each([
    // [what, tree, source, target, zone, expected shape]
    ['onto itself: nothing', row(), 'a', 'a', 'center', 'h(a 20, b 30, c 50)'],
    ['left of a pane in a horizontal parent: inserted before it', row(), 'c', 'a', 'left', 'h(c 33.33, a 33.33, b 33.33)'],
    ['right of a pane in a horizontal parent: inserted after it', row(), 'a', 'b', 'right', 'h(b 33.33, a 33.33, c 33.33)'],
    ['left of a pane in a vertical parent: a new horizontal pair', column(), 'a', 'b', 'left', 'h(a 50, b 50)'],
    ['top of a pane in a horizontal parent: a new vertical pair', row(), 'a', 'c', 'top', 'h(b 50, v(a 50, c 50) 50)'],
    ['bottom of a pane in a vertical parent: inserted after it', split('r', 'vertical', [leaf('a'), leaf('b'), leaf('c')]), 'a', 'b', 'bottom', 'v(b 33.33, a 33.33, c 33.33)'],
    ['from another parent: the target row keeps its proportions', split('r', 'vertical', [split('h', 'horizontal', [leaf('a'), leaf('b')], [25, 75]), leaf('c')]), 'c', 'a', 'left', 'h(c 33.33, a 16.67, b 50)'],
    ['a split is not a source', split('r', 'horizontal', [split('s', 'vertical', [leaf('a'), leaf('b')]), leaf('c')]), 's', 'c', 'left', 'h(v(a 50, b 50) 50, c 50)'],
  ])('%s', (_what, root, source, target, zone, expected) => {
    const ids = counter('m');
    expect(shape(t.moveLeaf(root, source, target, zone as never, ids))).toBe(expected);
  });

  it('the centre swaps blocks and keeps nodes and sizes', () => {
    const root = row();
    const next = t.moveLeaf(root, 'a', 'c', 'center', counter()) as SplitNode;
    expect(next.sizes).toEqual([20, 30, 50]);
    expect(next.children.map((c) => [c.nodeId, (c as LeafNode).blockId])).toEqual([['a', 'bc'], ['b', 'bb'], ['c', 'ba']]);
  });
});

describe('moveLeafToRoot', () => {
  it.each([
    // [what, tree, node, zone, expected]
    ['the only pane: nothing', leaf('a'), 'a', 'left', 'a'],
    ['to the right of a horizontal root: last child', split('r', 'horizontal', [leaf('a'), leaf('b'), leaf('c')]), 'a', 'right', 'h(b 33.33, c 33.33, a 33.33)'],
    ['to the top of a horizontal root: a new vertical root', split('r', 'horizontal', [leaf('a'), leaf('b'), leaf('c')]), 'c', 'top', 'v(c 50, h(a 50, b 50) 50)'],
    ['out of a nested split to the left', split('r', 'horizontal', [leaf('a'), split('s', 'vertical', [leaf('b'), leaf('c')])]), 'c', 'left', 'h(c 33.33, a 33.33, b 33.33)'],
  ])('%s', (_what, root, id, zone, expected) => {
    expect(shape(t.moveLeafToRoot(root, id, zone as never, counter('e')))).toBe(expected);
  });
});

describe('remapTree', () => {
  it('gives every node a new id and points leaves at the renamed blocks', () => {
    const root = split('r', 'horizontal', [leaf('a'), leaf('b')]);
    const blocks = new Map([['ba', 'B1'], ['bb', 'B2']]);
    const out = t.remapTree(root, blocks, counter('x')) as SplitNode;
    expect(out.nodeId).toBe('x1');
    expect(out.children).toEqual([
      { type: 'leaf', nodeId: 'x2', blockId: 'B1' },
      { type: 'leaf', nodeId: 'x3', blockId: 'B2' },
    ]);
    expect(root.nodeId).toBe('r');
  });
});
