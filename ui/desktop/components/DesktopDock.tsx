// The dock along the stage's bottom: every workspace (a dot while its window
// is open), "＋" new workspace, the Settings, Music and Timer popovers (one
// open at a time), the extension apps, "⊞" the extension browser (when the
// extensions are built in) and "⤡" back to the cockpit.

import type { MouseEvent } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import type { Workspace } from '../../workspace/model/types';
import { workspaceIconOf } from '../model/desktopStore';
import { desktopApps } from './desktopSlots';

export type PopoverKind = 'settings' | 'music' | 'timer';

export interface DesktopDockProps {
  workspaces: readonly Workspace[];
  popover: PopoverKind | null;
  playing: boolean;
  onPopover(kind: PopoverKind): void;
  onWorkspaceMenu(id: string, e: MouseEvent): void;
  onLeave(): void;
}

export function DesktopDock({ workspaces, popover, playing, onPopover, onWorkspaceMenu, onLeave }: DesktopDockProps) {
  const program = useProgram();
  const { desktopStore, desktopWindowStore, focusTimer, desktopActions } = program;
  const icons = useSlice(desktopStore, (s) => s.workspaceIcons);
  const windows = useSlice(desktopWindowStore, (s) => s.windows);
  const timerRunning = useSlice(focusTimer, (s) => s.running);
  const { DockItems, openBrowser } = desktopApps();
  const popoverButton = (kind: PopoverKind, glyph: string, title: string, dot: string | null) => (
    <button type="button" className={`zarn-dock-item${popover === kind ? ' is-open' : ''}`} title={title} aria-pressed={popover === kind}
      data-dock={kind} onClick={() => onPopover(kind)}>
      {glyph}{dot && <span className={`zarn-dock-dot is-${dot}`} aria-hidden="true" />}
    </button>
  );
  return (
    <div className="zarn-dock" role="toolbar" aria-label="Dock">
      {workspaces.map((ws) => (
        <button key={ws.id} type="button" className="zarn-dock-item" title={ws.name} data-workspace-id={ws.id}
          onClick={() => desktopActions.openWindow(ws.id)}
          onContextMenu={(e) => { e.preventDefault(); e.stopPropagation(); onWorkspaceMenu(ws.id, e); }}>
          {workspaceIconOf(icons, ws.id)}
          {windows[ws.id] && <span className="zarn-dock-dot is-running" aria-hidden="true" />}
        </button>
      ))}
      <button type="button" className="zarn-dock-item" title="New workspace" onClick={() => desktopActions.newWorkspace()}>+</button>
      <span className="zarn-dock-sep" aria-hidden="true" />
      {popoverButton('settings', '⚙', 'Settings', null)}
      {popoverButton('music', '♪', 'Music', playing ? 'playing' : null)}
      {popoverButton('timer', '◷', 'Timer', timerRunning ? 'timer' : null)}
      {DockItems && <DockItems />}
      {openBrowser && (
        <button type="button" className="zarn-dock-item" title="Extensions — browse & install" onClick={() => openBrowser(program)}>⊞</button>
      )}
      <span className="zarn-dock-sep" aria-hidden="true" />
      <button type="button" className="zarn-dock-item" title="Back to cockpit" onClick={onLeave}>⤡</button>
    </div>
  );
}
