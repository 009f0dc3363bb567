// Every workspace's panes, all mounted, only the active one visible (so the
// terminals of background workspaces keep running). Until the pane frame and
// the resizable split panels take this place, each pane is drawn as a plain
// frame in its share of the split, carrying the block id and kind that the
// file drop and the active-pane logic find panes by.

import { memo } from 'react';
import { useSlice } from '../../state/hooks';
import { activePane } from '../../state/model/uiFlags';
import type { Block, LayoutNode, Workspace } from '../../workspace/model/types';

const Pane = memo(function Pane({ block }: { block: Block | undefined }) {
  const active = useSlice(activePane, (s) => s.activeBlockId === block?.id);
  if (!block) return <div className="zarn-pane zarn-pane-missing">missing block</div>;
  return (
    <div className={`zarn-pane${active ? ' is-active' : ''}`} data-block-id={block.id} data-kind={block.kind}
      onMouseDown={() => activePane.getState().setActive(block.id)}>
      <div className="zarn-pane-header">{block.title || block.kind}</div>
    </div>
  );
});

function Node({ node, blocks }: { node: LayoutNode; blocks: Workspace['blocks'] }) {
  if (node.type === 'leaf') return <Pane block={blocks[node.blockId]} />;
  return (
    <div className={`zarn-split zarn-split-${node.direction}`} data-node-id={node.nodeId}>
      {node.children.map((child, i) => (
        <div key={child.nodeId} className="zarn-split-cell" style={{ flexBasis: `${node.sizes[i] ?? 100 / node.children.length}%` }}>
          <Node node={child} blocks={blocks} />
        </div>
      ))}
    </div>
  );
}

export const WorkspaceView = memo(function WorkspaceView({ workspace, visible }: { workspace: Workspace; visible: boolean }) {
  return (
    <div className="zarn-workspace" data-workspace-id={workspace.id} hidden={!visible}>
      {workspace.root ? <Node node={workspace.root} blocks={workspace.blocks} /> : null}
    </div>
  );
});

export function WorkspaceArea({ workspaces, activeId }: { workspaces: Workspace[]; activeId: string }) {
  return (
    <main className="zarn-workspace-area">
      {workspaces.map((ws) => <WorkspaceView key={ws.id} workspace={ws} visible={ws.id === activeId} />)}
    </main>
  );
}
