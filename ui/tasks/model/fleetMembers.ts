// The fleet's members: its terminal ids found in any workspace, in the
// fleet's order, each with the workspace it is in.

import type { Block, Workspace } from '../../workspace/model/types';

export interface FleetMember { block: Block; workspace: Workspace }

export function fleetMembers(fleet: readonly string[], workspaces: readonly Workspace[]): FleetMember[] {
  const out: FleetMember[] = [];
  for (const id of fleet) {
    for (const ws of workspaces) {
      const block = ws.blocks[id];
      if (block?.kind === 'terminal') {
        out.push({ block, workspace: ws });
        break;
      }
    }
  }
  return out;
}
