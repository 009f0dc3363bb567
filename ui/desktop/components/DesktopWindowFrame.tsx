// One workspace's window on the desktop: its title bar (close, an inert
// dot, maximize; the name and pane count; "⤢"/"❐" and "×"), dragged by the
// title bar with the snap preview from the stage's edge bands, resized from
// its east, west, south and south-east edges, raised by any press on it.

import { memo, useRef, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react';
import type { Workspace } from '../../workspace/model/types';
import { useProgram } from '../../state/programContext';
import type { DesktopWindow } from '../model/desktopWindows';
import { paneCountText } from '../model/desktopActions';
import {
  draggedTo, keptReachable, resizedTo, snapPreview, type Rect, type ResizeEdge, type StageSize,
} from '../model/windowGeometry';

export interface DesktopWindowFrameProps {
  workspace: Workspace;
  win: DesktopWindow;
  focused: boolean;
  stage: HTMLElement | null;
  stageSize: StageSize | null;
  // The window's body: the workspace's pane tree or its start screen.
  renderBody(workspace: Workspace, focused: boolean): ReactNode;
}

interface Gesture { pointerId: number; startX: number; startY: number; rect: Rect; edge: ResizeEdge | null }

const EDGES: ResizeEdge[] = ['e', 'w', 's', 'se'];

export const DesktopWindowFrame = memo(function DesktopWindowFrame(props: DesktopWindowFrameProps) {
  const { desktopWindowStore, desktopActions } = useProgram();
  const { workspace, win, focused, stage, stageSize, renderBody } = props;
  const { id, name } = workspace;
  const paneCount = Object.keys(workspace.blocks).length;
  const gesture = useRef<Gesture | null>(null);
  const store = desktopWindowStore;

  const begin = (e: ReactPointerEvent<HTMLElement>, edge: ResizeEdge | null) => {
    if (e.button !== 0 || win.max) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    gesture.current = { pointerId: e.pointerId, startX: e.clientX, startY: e.clientY, rect: { x: win.x, y: win.y, w: win.w, h: win.h }, edge };
  };
  const move = (e: ReactPointerEvent<HTMLElement>) => {
    const g = gesture.current;
    if (!g || g.pointerId !== e.pointerId) return;
    const dx = e.clientX - g.startX;
    const dy = e.clientY - g.startY;
    if (g.edge) return store.getState().setRect(id, resizedTo(g.rect, g.edge, dx, dy));
    store.getState().setRect(id, draggedTo(g.rect, dx, dy));
    const box = stage?.getBoundingClientRect();
    if (box) store.getState().setSnap(snapPreview({ x: e.clientX - box.left, y: e.clientY - box.top }, { width: box.width, height: box.height }));
  };
  const end = (e: ReactPointerEvent<HTMLElement>) => {
    const g = gesture.current;
    if (!g || g.pointerId !== e.pointerId) return;
    gesture.current = null;
    const state = store.getState();
    if (!g.edge && state.snap) return state.applySnap(id);
    const w = state.windows[id];
    if (w && stageSize) {
      const kept = keptReachable(w, stageSize);
      if (kept !== w) state.setRect(id, { x: kept.x, y: kept.y });
    }
  };
  const cancel = () => {
    gesture.current = null;
    store.getState().setSnap(null);
  };
  const grip = { onPointerMove: move, onPointerUp: end, onPointerCancel: cancel };

  const style = win.max
    ? { left: 0, top: 34, right: 0, bottom: 0, zIndex: 20 + win.z }
    : { left: win.x, top: win.y, width: win.w, height: win.h, zIndex: 20 + win.z };
  const stop = (e: ReactPointerEvent) => e.stopPropagation();
  return (
    <section className={`zarn-desk-window${focused ? ' is-focused' : ''}${win.max ? ' is-max' : ''}`} style={style}
      data-window-id={id} aria-label={name} onPointerDownCapture={() => desktopActions.raise(id)}>
      <header className="zarn-desk-titlebar" onPointerDown={(e) => begin(e, null)} {...grip}
        onDoubleClick={() => store.getState().toggleMax(id)}>
        <span className="zarn-desk-dots" onPointerDown={stop}>
          <button type="button" className="zarn-desk-dot is-close" aria-label="Close" onClick={() => desktopActions.closeWindow(id)} />
          <span className="zarn-desk-dot is-idle" aria-hidden="true" />
          <button type="button" className="zarn-desk-dot is-max" aria-label={win.max ? 'Restore' : 'Maximize'}
            onClick={() => store.getState().toggleMax(id)} />
        </span>
        <span className="zarn-desk-title">{name}</span>
        <span className="zarn-desk-count">{paneCountText(paneCount)}</span>
        <span className="zarn-spacer" />
        <button type="button" className="zarn-desk-winbtn" title={win.max ? 'Restore' : 'Maximize'} onPointerDown={stop}
          onDoubleClick={(e) => e.stopPropagation()} onClick={() => store.getState().toggleMax(id)}>{win.max ? '❐' : '⤢'}</button>
        <button type="button" className="zarn-desk-winbtn" title="Close" onPointerDown={stop}
          onDoubleClick={(e) => e.stopPropagation()} onClick={() => desktopActions.closeWindow(id)}>×</button>
      </header>
      <div className="zarn-desk-body">{renderBody(workspace, focused)}</div>
      {!win.max && EDGES.map((edge) => (
        <div key={edge} className={`zarn-desk-edge is-${edge}`} aria-hidden="true"
          onPointerDown={(e) => begin(e, edge)} {...grip} />
      ))}
    </section>
  );
});
