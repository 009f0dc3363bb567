// The desktop's icon column "workspaces": one icon per workspace (its icon,
// name, a dot lit while its window is open, the pane count) and "＋ New";
// then the extension apps' column when any registers.

import type { MouseEvent } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import type { Workspace } from '../../workspace/model/types';
import { workspaceIconOf } from '../model/desktopStore';
import { paneCountText } from '../model/desktopActions';
import { desktopApps } from './desktopSlots';

export interface DesktopIconsProps {
  workspaces: readonly Workspace[];
  onWorkspaceMenu(id: string, e: MouseEvent): void;
}

export function DesktopIcons({ workspaces, onWorkspaceMenu }: DesktopIconsProps) {
  const { desktopStore, desktopWindowStore, desktopActions } = useProgram();
  const icons = useSlice(desktopStore, (s) => s.workspaceIcons);
  const windows = useSlice(desktopWindowStore, (s) => s.windows);
  const AppIcons = desktopApps().Icons;
  return (
    <nav className="zarn-desk-icons" aria-label="Desktop icons">
      <section className="zarn-desk-column" aria-label="workspaces">
        <h2 className="zarn-desk-column-title">workspaces</h2>
        {workspaces.map((ws) => {
          const count = Object.keys(ws.blocks).length;
          return (
            <button key={ws.id} type="button" className="zarn-desk-icon" data-workspace-id={ws.id}
              title={`${ws.name} · open · right-click for options`}
              onClick={() => desktopActions.openWindow(ws.id)}
              onContextMenu={(e) => { e.preventDefault(); e.stopPropagation(); onWorkspaceMenu(ws.id, e); }}>
              <span className="zarn-desk-icon-glyph" aria-hidden="true">{workspaceIconOf(icons, ws.id)}</span>
              <span className="zarn-desk-icon-name">{ws.name}</span>
              <span className="zarn-desk-icon-meta">
                <span className={`zarn-desk-live${windows[ws.id] ? ' is-on' : ''}`} aria-hidden="true" />
                {paneCountText(count)}
              </span>
            </button>
          );
        })}
        <button type="button" className="zarn-desk-icon is-new" title="New workspace" onClick={() => desktopActions.newWorkspace()}>
          <span className="zarn-desk-icon-glyph" aria-hidden="true">+</span>
          <span className="zarn-desk-icon-name">New</span>
        </button>
      </section>
      {AppIcons && <AppIcons />}
    </nav>
  );
}

export function DesktopHint() {
  return (
    <p className="zarn-desk-hint">
      Click a workspace to open its window. <b>Drag</b> titlebars, <b>resize</b> from any edge, snap to screen edges,
      double-click a titlebar to maximize.
    </p>
  );
}
