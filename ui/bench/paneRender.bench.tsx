// Render cost of the pane frames and the layout renderer in jsdom: mounting
// a workspace of 16 and of 64 panes, and one status change among 64 panes.
// Run with `npx vitest bench --run bench/paneRender.bench.tsx`.

import { act, cleanup } from '@testing-library/react';
import { bench, describe } from 'vitest';
import { createFakeNative } from '../ipc/fake';
import { leaf, workspaceHarness } from '../test-support/workspaceHarness';
import { buildGrid } from '../workspace/model/layout';
import { paneStatus } from '../workspace/model/paneStatusStore';
import type { Block, LeafNode } from '../workspace/model/types';

createFakeNative();

function gridOf(n: number) {
  const blocks: Record<string, Block> = {};
  const leafs: LeafNode[] = [];
  for (let i = 0; i < n; i += 1) {
    blocks[`b${i}`] = { id: `b${i}`, kind: 'terminal', title: `pane ${i}`, shell: 'bash', cwd: `/home/u/p${i}` };
    leafs.push(leaf(`b${i}`) as LeafNode);
  }
  let k = 0;
  return { root: buildGrid(leafs, () => `g${++k}`)!, blocks };
}

describe('mounting a workspace', () => {
  for (const n of [16, 64]) {
    const { root, blocks } = gridOf(n);
    bench(`${n} panes`, () => {
      workspaceHarness(root, blocks);
      cleanup();
    }, { iterations: 20 });
  }
});

describe('one status change among 64 panes', () => {
  const { root, blocks } = gridOf(64);
  let flip = false;
  bench('set one pane thinking / awaiting', () => {
    flip = !flip;
    act(() => paneStatus.getState().setStatus('b37', { status: flip ? 'thinking' : 'awaiting', statusSince: Date.now() }));
  }, {
    iterations: 200,
    setup: () => { workspaceHarness(root, blocks); },
    teardown: () => { cleanup(); paneStatus.getState().clearAll(); },
  });
});
