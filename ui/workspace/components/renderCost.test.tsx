// What re-renders when one pane's status changes among 64, and when a split
// is resized: only that pane's status parts, never the frames or headers.

import { act, cleanup } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative } from '../../ipc/fake';
import { leaf, workspaceHarness } from '../../test-support/workspaceHarness';
import { buildGrid } from '../model/layout';
import type { Block, LeafNode } from '../model/types';

const renders = { header: new Map<string, number>(), status: new Map<string, number>() };
const count = (map: Map<string, number>, id: string) => map.set(id, (map.get(id) ?? 0) + 1);
const total = (map: Map<string, number>) => [...map.values()].reduce((a, b) => a + b, 0);

vi.mock('./PaneHeader', async (importOriginal) => {
  const real = await importOriginal<typeof import('./PaneHeader')>();
  return {
    ...real,
    PaneHeader: (props: Parameters<typeof real.PaneHeader>[0]) => {
      count(renders.header, props.block.id);
      return <real.PaneHeader {...props} />;
    },
  };
});
// Every part that shows a pane's status reads it through this hook, once
// per render.
vi.mock('../../state/paneStatusHooks', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../state/paneStatusHooks')>();
  return {
    ...real,
    usePaneTelemetry: (id: string) => {
      count(renders.status, id);
      return real.usePaneTelemetry(id);
    },
  };
});

export function gridOf(n: number) {
  const blocks: Record<string, Block> = {};
  const leafs: LeafNode[] = [];
  for (let i = 0; i < n; i += 1) {
    blocks[`b${i}`] = { id: `b${i}`, kind: 'terminal', title: `pane ${i}`, shell: 'bash', cwd: `/home/u/p${i}` };
    leafs.push(leaf(`b${i}`) as LeafNode);
  }
  let k = 0;
  return { root: buildGrid(leafs, () => `g${++k}`)!, blocks };
}

afterEach(() => cleanup());

describe('render cost of 64 panes', () => {
  it('one status change re-renders only that pane\'s status parts; a resize re-renders no frame', () => {
    const fake = createFakeNative();
    const { root, blocks } = gridOf(64);
    const h = workspaceHarness(root, blocks);
    expect(total(renders.header)).toBe(64);
    renders.header.clear();
    renders.status.clear();
    act(() => h.program.paneStatus.getState().setStatus('b37', { status: 'thinking', statusSince: Date.now() }));
    expect(total(renders.header)).toBe(0);
    // The status line, the chip, the model suffix and the token meter of b37.
    expect([...renders.status.entries()]).toEqual([['b37', 4]]);
    const split = h.active().root!;
    if (split.type !== 'split') throw new Error('a grid is a split');
    act(() => h.store.getState().setSizesAt(split.nodeId, split.children.map((_, i) => (i === 0 ? 40 : 60 / (split.children.length - 1)))));
    expect(total(renders.header)).toBe(0);
    fake.uninstall();
  });
});
