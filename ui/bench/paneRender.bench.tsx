// Render cost of the pane frames and the layout renderer in jsdom: mounting
// a workspace of 16 and of 64 panes, and one status change among 64 panes
// with the renders it causes (pane headers, and the parts that show a
// pane's status, which all read it through usePaneTelemetry).
// Run with `npx vitest bench --run bench/paneRender.bench.tsx`.

import { act, cleanup } from '@testing-library/react';
import { writeSync } from 'node:fs';
import { bench, describe, vi } from 'vitest';
import { createFakeNative } from '../ipc/fake';
import { leaf, workspaceHarness } from '../test-support/workspaceHarness';
import { buildGrid } from '../workspace/model/layout';
import type { Block, LeafNode } from '../workspace/model/types';

createFakeNative();

const renders = { headers: 0, statusParts: 0, changes: 0 };
vi.mock('../workspace/components/PaneHeader', async (importOriginal) => {
  const real = await importOriginal<typeof import('../workspace/components/PaneHeader')>();
  return {
    ...real,
    PaneHeader: (props: Parameters<typeof real.PaneHeader>[0]) => {
      renders.headers += 1;
      return <real.PaneHeader {...props} />;
    },
  };
});
vi.mock('../state/paneStatusHooks', async (importOriginal) => {
  const real = await importOriginal<typeof import('../state/paneStatusHooks')>();
  return {
    ...real,
    usePaneTelemetry: (id: string) => {
      renders.statusParts += 1;
      return real.usePaneTelemetry(id);
    },
  };
});
const per = (n: number) => (renders.changes ? n / renders.changes : 0).toFixed(2);
const resetRenders = () => { renders.headers = 0; renders.statusParts = 0; renders.changes = 0; };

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
  let harness: ReturnType<typeof workspaceHarness>;
  bench('set one pane thinking / awaiting', () => {
    flip = !flip;
    act(() => harness.program.paneStatus.getState().setStatus('b37', { status: flip ? 'thinking' : 'awaiting', statusSince: Date.now() }));
    renders.changes += 1;
  }, {
    iterations: 200,
    setup: () => { harness = workspaceHarness(root, blocks); resetRenders(); },
    teardown: (_task, mode) => {
      cleanup();
      // The counts of the measured run; vitest's reporter swallows console output.
      if (mode === 'run') writeSync(1, `renders per status change among 64 panes (${renders.changes} changes): `
        + `pane headers ${per(renders.headers)}, status parts ${per(renders.statusParts)}\n`);
    },
  });
});
