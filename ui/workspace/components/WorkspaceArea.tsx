// Every workspace's panes, all mounted and only the active one visible (so
// the terminals of background workspaces keep running); the scanline layer
// behind them and, while a pane is dragged, the edge strips that move it to
// the root.
//
// Each pane's frame renders into a host element owned by its workspace view
// and kept for the life of the pane in the view's pane layer; it is laid
// over the layout tree's leaf slot (or the magnified layer's, when the pane
// is magnified) and never moved to another parent. A
// magnified leaf shows "MAXIMIZED" in its place; a magnification that names
// no pane of the tree shows nothing at all.

import { memo, Suspense, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useSlice } from '../../base/components/useSlice';
import { findNode, leaves } from '../model/layout';
import type { Workspace } from '../model/types';
import { EdgeStrips, type DropActions } from './DropOverlay';
import { LayoutNodeView, PaneSlot } from './LayoutView';
import { PaneFrame } from './PaneFrame';
import { PaneLayer } from './paneLayer';
import { emptyWorkspaceComponent } from './paneSlots';
import { useWorkspaceEnv } from './workspaceContext';
import { useProgram } from '../../state/programContext';

function useHosts(blockIds: readonly string[], layer: PaneLayer): (blockId: string) => HTMLElement {
  const hosts = useRef(new Map<string, HTMLElement>());
  const hostOf = useCallback((blockId: string) => {
    let host = hosts.current.get(blockId);
    if (!host) {
      host = document.createElement('div');
      host.className = 'zarn-pane-host';
      hosts.current.set(blockId, host);
    }
    return host;
  }, []);
  const key = blockIds.join('\n');
  useEffect(() => {
    const keep = new Set(key ? key.split('\n') : []);
    for (const [id, host] of hosts.current) {
      if (keep.has(id)) continue;
      layer.remove(host);
      hosts.current.delete(id);
    }
  }, [key, layer]);
  return hostOf;
}

export interface WorkspaceViewProps {
  workspace: Workspace;
  visible: boolean;
  // False where another view holds the focus (a desktop window behind
  // another): no pane of this one shows as active.
  showActive?: boolean;
}

export const WorkspaceView = memo(function WorkspaceView({ workspace, visible, showActive = true }: WorkspaceViewProps) {
  const { workspaces } = useWorkspaceEnv();
  const { activePane } = useProgram();
  const activeBlockId = useSlice(activePane, (s) => s.activeBlockId);
  const setActive = useCallback((blockId: string) => activePane.getState().setActive(blockId), [activePane]);
  const panes = useMemo(() => {
    const seen = new Set<string>();
    return leaves(workspace.root).filter((l) => {
      if (!workspace.blocks[l.blockId] || seen.has(l.blockId)) return false;
      seen.add(l.blockId);
      return true;
    });
  }, [workspace.root, workspace.blocks]);
  const [layer] = useState(() => new PaneLayer());
  const hostOf = useHosts(panes.map((p) => p.blockId), layer);
  const attachLayer = useCallback((el: HTMLElement | null) => layer.attach(el), [layer]);
  // Any render may have moved a slot without resizing it (a swap).
  useLayoutEffect(() => layer.placeAll());
  const magnified = workspace.maximizedNodeId ? findNode(workspace.root, workspace.maximizedNodeId) : null;
  const magnifiedLeaf = magnified?.type === 'leaf' && workspace.blocks[magnified.blockId] ? magnified : null;
  const setSizesAt = useCallback((nodeId: string, sizes: number[]) => workspaces.getState().setSizesAt(nodeId, sizes), [workspaces]);
  const Empty = workspace.root ? null : emptyWorkspaceComponent();
  return (
    <div className="zarn-workspace" data-workspace-id={workspace.id} hidden={!visible}>
      <div className="zarn-pane-layer" ref={attachLayer} />
      {Empty && visible && <Suspense fallback={null}><Empty workspaceId={workspace.id} /></Suspense>}
      {workspace.root && (
        <LayoutNodeView node={workspace.root} blocks={workspace.blocks} magnifiedNodeId={magnifiedLeaf?.nodeId ?? null}
          hostOf={hostOf} layer={layer} setSizesAt={setSizesAt} />
      )}
      {magnifiedLeaf && <div className="zarn-magnified"><PaneSlot host={hostOf(magnifiedLeaf.blockId)} layer={layer} magnified /></div>}
      {panes.map((leaf) => createPortal(
        <PaneFrame nodeId={leaf.nodeId} block={workspace.blocks[leaf.blockId]!} active={showActive && activeBlockId === leaf.blockId}
          magnified={magnifiedLeaf?.nodeId === leaf.nodeId} onActivate={setActive} />,
        hostOf(leaf.blockId),
        leaf.blockId,
      ))}
    </div>
  );
});

export interface WorkspaceAreaProps {
  workspaces: Workspace[];
  activeId: string;
  scanlines?: boolean;
  // Kept mounted (terminals keep running) while another screen covers it.
  hidden?: boolean;
}

export function WorkspaceArea({ workspaces, activeId, scanlines = false, hidden = false }: WorkspaceAreaProps) {
  const env = useWorkspaceEnv();
  const { paneDrag } = useProgram();
  const dragging = useSlice(paneDrag, (s) => s.draggingNodeId !== null);
  const dropActions = useMemo<DropActions>(() => ({
    moveLeaf: (s, t, z) => env.workspaces.getState().moveLeaf(s, t, z),
    moveLeafToRoot: (s, z) => env.workspaces.getState().moveLeafToRoot(s, z),
  }), [env.workspaces]);
  return (
    <main className={`zarn-workspace-area${dragging ? ' is-pane-dragging' : ''}`} hidden={hidden}>
      {scanlines && <div className="zarn-scanlines" aria-hidden="true" />}
      {workspaces.map((ws) => <WorkspaceView key={ws.id} workspace={ws} visible={ws.id === activeId} />)}
      {dragging && <EdgeStrips actions={dropActions} />}
    </main>
  );
}
