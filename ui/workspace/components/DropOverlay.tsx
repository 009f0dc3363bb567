// While another pane is dragged by its header, each pane shows where the
// dragged one would land on it: a side half, or the middle box that swaps.
// The edge strips along the workspace area move the dragged pane to the
// root on that side.

import { useState, type MouseEvent } from 'react';
import { useProgram } from '../../state/programContext';
import { dropLabel, dropZone, EDGE_STRIPS } from '../model/dropZone';
import type { DropZone, EdgeZone } from '../model/types';

export interface DropActions {
  moveLeaf(source: string, target: string, zone: DropZone): void;
  moveLeafToRoot(source: string, zone: EdgeZone): void;
}

function zoneAt(e: MouseEvent<HTMLElement>): DropZone {
  const r = e.currentTarget.getBoundingClientRect();
  const x = r.width > 0 ? (e.clientX - r.left) / r.width : 0.5;
  const y = r.height > 0 ? (e.clientY - r.top) / r.height : 0.5;
  return dropZone(x, y);
}

export function DropOverlay({ nodeId, actions }: { nodeId: string; actions: DropActions }) {
  const [zone, setZone] = useState<DropZone | null>(null);
  const { paneDrag } = useProgram();
  return (
    <div className="zarn-drop-overlay" data-zone={zone ?? undefined}
      onMouseMove={(e) => setZone(zoneAt(e))}
      onMouseLeave={() => setZone(null)}
      onMouseUp={(e) => {
        const dragged = paneDrag.getState().draggingNodeId;
        if (e.button !== 0 || !dragged) return;
        actions.moveLeaf(dragged, nodeId, zoneAt(e));
        paneDrag.getState().stop();
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        paneDrag.getState().stop();
      }}>
      {zone && <div className={`zarn-drop-zone is-${zone}`}><span>{dropLabel(zone)}</span></div>}
    </div>
  );
}

export function EdgeStrips({ actions }: { actions: DropActions }) {
  const { paneDrag } = useProgram();
  return (
    <>
      {EDGE_STRIPS.map(({ zone, label }) => (
        <div key={zone} className={`zarn-edge-strip is-${zone}`}
          onMouseUp={(e) => {
            const dragged = paneDrag.getState().draggingNodeId;
            if (e.button !== 0 || !dragged) return;
            actions.moveLeafToRoot(dragged, zone);
            paneDrag.getState().stop();
          }}>
          <span>{label}</span>
        </div>
      ))}
    </>
  );
}
