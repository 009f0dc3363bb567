// What a workspace sums up from its panes: how many wait for input (the tab
// badge and the jump list) and the origin its tab's dot shows.

import { paneOrigin, type Origin } from './paneLook';
import { statusOf, type PaneStatusRecord } from '../../base/model/paneStatusStore';
import { leaves } from './layout';
import type { Workspace } from './types';

export function awaitingCount(ws: Workspace, byId: Record<string, PaneStatusRecord>): number {
  let n = 0;
  for (const block of Object.values(ws.blocks)) if (statusOf(byId, block.id, block.status) === 'awaiting') n += 1;
  return n;
}

// The active pane's origin for the active workspace, else its first
// block's (first in the tree, then in the map); "local" without blocks.
export function tabOrigin(ws: Workspace, isActiveWorkspace: boolean, activeBlockId: string | null): Origin {
  const active = isActiveWorkspace && activeBlockId ? ws.blocks[activeBlockId] : undefined;
  if (active) return paneOrigin(active);
  const firstLeaf = leaves(ws.root).find((l) => ws.blocks[l.blockId]);
  const first = firstLeaf ? ws.blocks[firstLeaf.blockId] : Object.values(ws.blocks)[0];
  return first ? paneOrigin(first) : 'local';
}

export const paneCount = (ws: Workspace): number => Object.keys(ws.blocks).length;
