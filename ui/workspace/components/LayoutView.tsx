// Draws a workspace's layout tree as nested resizable split panels. Pane
// frames are not rendered inside the tree: each frame lives in a host
// element of its own (see WorkspaceView) that stays in the workspace's pane
// layer and is laid over the leaf slot showing it. So a split, a move, a
// swap or magnifying a pane neither remounts the frame nor moves its
// element, and panes keep what they hold, their frames' documents too.

import { memo, useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { Panel, PanelGroup, PanelResizeHandle, type ImperativePanelGroupHandle } from 'react-resizable-panels';
import type { FlagStore } from '../../base/model/uiFlags';
import { useProgram } from '../../state/programContext';
import { panelMinimum } from '../model/layout';
import type { Block, LayoutNode, SplitNode } from '../model/types';
import type { PaneLayer } from './paneLayer';

export const RESIZING_CLASS = 'zarn-resizing';

// The box a pane's host element is laid over while mounted.
export function PaneSlot({ host, layer, magnified = false }: { host: HTMLElement; layer: PaneLayer; magnified?: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const slot = ref.current;
    if (!slot) return;
    layer.show(host, slot, magnified);
    return () => layer.hide(host, slot);
  }, [host, layer, magnified]);
  return <div ref={ref} className="zarn-pane-slot" />;
}

export interface LayoutProps {
  node: LayoutNode;
  blocks: Record<string, Block>;
  magnifiedNodeId: string | null;
  hostOf(blockId: string): HTMLElement;
  layer: PaneLayer;
  setSizesAt(nodeId: string, sizes: number[]): void;
}

const sameSizes = (a: readonly number[], b: readonly number[]) =>
  a.length === b.length && a.every((v, i) => Math.abs(v - (b[i] ?? NaN)) < 0.01);

let dragging = 0;
function setResizing(flags: FlagStore, on: boolean) {
  dragging = Math.max(0, dragging + (on ? 1 : -1));
  const active = dragging > 0;
  document.documentElement.classList.toggle(RESIZING_CLASS, active);
  flags.getState().setResizing(active);
}

function ResizeHandle({ direction }: { direction: SplitNode['direction'] }) {
  const { flags } = useProgram();
  const held = useRef(false);
  const onDragging = useCallback((isDragging: boolean) => {
    if (held.current === isDragging) return;
    held.current = isDragging;
    setResizing(flags, isDragging);
  }, [flags]);
  // A handle removed mid-drag (its split closed) lets go of the flag.
  useEffect(() => () => { if (held.current) setResizing(flags, false); }, [flags]);
  return (
    <PanelResizeHandle className={`zarn-resize-handle is-${direction}`} onDragging={onDragging}>
      <span className="zarn-resize-line" />
      <span className="zarn-resize-dots" aria-hidden="true">⋮</span>
    </PanelResizeHandle>
  );
}

const SplitView = memo(function SplitView({ node, ...rest }: LayoutProps & { node: SplitNode }) {
  const group = useRef<ImperativePanelGroupHandle>(null);
  const n = node.children.length;
  const sizes = node.children.map((_, i) => node.sizes[i] ?? 100 / n);
  const latest = useRef(sizes);
  latest.current = sizes;
  const { setSizesAt } = rest;
  const onLayout = useCallback((layout: number[]) => {
    if (sameSizes(layout, latest.current)) return;
    setSizesAt(node.nodeId, layout);
  }, [setSizesAt, node.nodeId]);
  // Sizes changed by the store (not by a handle) are pushed into the group.
  useEffect(() => {
    const handle = group.current;
    if (!handle) return;
    const current = handle.getLayout();
    // Before its panels have registered, the group has no layout to replace.
    if (current.length === sizes.length && !sameSizes(current, sizes)) handle.setLayout(sizes);
  });
  const minimum = panelMinimum(n);
  return (
    <PanelGroup ref={group} direction={node.direction} onLayout={onLayout} className="zarn-split" data-node-id={node.nodeId}>
      {node.children.map((child, i) => (
        <PanelPart key={child.nodeId} index={i} child={child} size={sizes[i]!} minimum={minimum} direction={node.direction} {...rest} />
      ))}
    </PanelGroup>
  );
});

function PanelPart({ index, child, size, minimum, direction, ...rest }: Omit<LayoutProps, 'node'> & {
  index: number; child: LayoutNode; size: number; minimum: number; direction: SplitNode['direction'];
}) {
  return (
    <>
      {index > 0 && <ResizeHandle direction={direction} />}
      <Panel id={child.nodeId} order={index} defaultSize={size} minSize={minimum} className="zarn-panel">
        <LayoutNodeView node={child} {...rest} />
      </Panel>
    </>
  );
}

export const LayoutNodeView = memo(function LayoutNodeView(props: LayoutProps) {
  const { node, blocks, magnifiedNodeId, hostOf, layer } = props;
  if (node.type === 'split') return <SplitView {...props} node={node} />;
  if (!blocks[node.blockId]) return <div className="zarn-pane zarn-pane-missing">missing block</div>;
  if (node.nodeId === magnifiedNodeId) return <div className="zarn-pane zarn-maximized-placeholder">MAXIMIZED</div>;
  return <PaneSlot host={hostOf(node.blockId)} layer={layer} />;
});
