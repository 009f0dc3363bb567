// The warped view: the workspace shown with one pane maximized.

import { leaves } from '../../workspace/model/layout';
import type { Workspace } from '../../workspace/model/types';

export function warpedWorkspace(ws: Workspace, blockId: string): Workspace | null {
  const leaf = leaves(ws.root).find((l) => l.blockId === blockId);
  if (!leaf || !ws.blocks[blockId]) return null;
  return ws.maximizedNodeId === leaf.nodeId ? ws : { ...ws, maximizedNodeId: leaf.nodeId };
}
