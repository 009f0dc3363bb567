// The menu of a workspace's desktop icon or dock item: the icon choices,
// "reset to default", an inline rename, "💾 Save to library" and
// "✕ Close workspace". Opens at the pointer, upwards near the bottom.

import { useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useDismiss } from '../../base/components/Menu';
import { useOverlay } from '../../base/components/useOverlay';
import { useProgram } from '../../state/programContext';
import { saveWorkspaceTo } from '../../tabs/model/tabs';
import { WORKSPACE_ICONS } from '../model/desktopStore';
import { workspaceMenuPlace } from '../model/menuPlacement';

export interface WorkspaceMenuProps { id: string; x: number; y: number; onClose(): void }

function RenameField({ id, name, onDone }: { id: string; name: string; onDone(): void }) {
  const { workspaceStore } = useProgram();
  const done = useRef(false);
  const finish = (value: string | null) => {
    if (done.current) return;
    done.current = true;
    const trimmed = value?.trim();
    if (trimmed) workspaceStore.getState().renameWorkspace(id, trimmed);
    onDone();
  };
  return (
    <input className="zarn-desk-rename" autoFocus defaultValue={name} aria-label="Workspace name"
      onKeyDown={(e) => {
        if (e.key === 'Enter') finish(e.currentTarget.value);
        else if (e.key === 'Escape') { e.stopPropagation(); finish(null); }
      }}
      onBlur={(e) => finish(e.currentTarget.value)} />
  );
}

export function WorkspaceMenu({ id, x, y, onClose }: WorkspaceMenuProps) {
  const { desktopStore, workspaceStore, libraryStore, desktopActions, pushToast } = useProgram();
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  const [renaming, setRenaming] = useState(false);
  useDismiss(ref, onClose);
  const ws = workspaceStore.getState().workspaces.find((w) => w.id === id);
  if (!ws) return null;
  const place = workspaceMenuPlace(x, y, { width: window.innerWidth, height: window.innerHeight });
  const save = () => {
    const outcome = saveWorkspaceTo(libraryStore.getState(), ws);
    if (outcome.stored) pushToast(`Saved “${ws.name}” to the library`, 'success');
    else pushToast(`Couldn't save workspace "${ws.name}": ${outcome.reason}`, 'error');
    onClose();
  };
  const setIcon = (icon: string) => {
    desktopStore.getState().setWorkspaceIcon(id, icon);
    onClose();
  };
  return createPortal(
    <div ref={ref} role="menu" aria-label={`${ws.name} options`} className="zarn-menu zarn-desk-wsmenu" style={place}
      onContextMenu={(e) => e.preventDefault()}>
      <div className="zarn-desk-icon-grid">
        {WORKSPACE_ICONS.map((icon) => (
          <button key={icon} type="button" role="menuitem" className="zarn-desk-icon-choice" aria-label={`Icon ${icon}`}
            onClick={() => setIcon(icon)}>{icon}</button>
        ))}
      </div>
      <button type="button" role="menuitem" className="zarn-menu-item" onClick={() => setIcon('')}>reset to default</button>
      {renaming
        ? <RenameField id={id} name={ws.name} onDone={onClose} />
        : <button type="button" role="menuitem" className="zarn-menu-item" onClick={() => setRenaming(true)}>✎ Rename</button>}
      <button type="button" role="menuitem" className="zarn-menu-item" onClick={save}>💾 Save to library</button>
      <button type="button" role="menuitem" className="zarn-menu-item is-destructive"
        onClick={() => { onClose(); desktopActions.closeWorkspace(id); }}>✕ Close workspace</button>
    </div>,
    document.body,
  );
}
