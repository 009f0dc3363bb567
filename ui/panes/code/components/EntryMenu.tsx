// The explorer's context menu for one entry: a heading with its name, "New
// file" and "New folder" on folders, "Rename" and "Delete" on everything.
// Items act on the press; any other press or the window losing focus closes
// it.

import { useRef } from 'react';
import { createPortal } from 'react-dom';
import { useOverlay } from '../../../base/components/useOverlay';
import { useDismiss } from '../../../base/components/Menu';
import type { DirEntry } from './FileTree';

export type EntryAction = 'newFile' | 'newFolder' | 'rename' | 'delete';

interface Props {
  entry: DirEntry;
  x: number;
  y: number;
  onAction(action: EntryAction): void;
  onClose(): void;
}

const EDGE = 160;

export function EntryMenu({ entry, x, y, onAction, onClose }: Props) {
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  useDismiss(ref, onClose, true);
  const left = Math.max(0, Math.min(x, window.innerWidth - EDGE));
  const top = Math.max(0, Math.min(y, window.innerHeight - EDGE));
  const item = (action: EntryAction, label: string, danger = false) => (
    <button type="button" role="menuitem" className={`zarn-menu-item${danger ? ' is-destructive' : ''}`}
      onMouseDown={(e) => {
        e.preventDefault();
        onClose();
        onAction(action);
      }}>
      <span className="zarn-menu-label">{label}</span>
    </button>
  );
  return createPortal(
    <div ref={ref} role="menu" aria-label={entry.name} className="zarn-menu zarn-entry-menu" style={{ left, top, minWidth: 150 }}
      onContextMenu={(e) => e.preventDefault()}>
      <div className="zarn-entry-menu-title">{entry.name}</div>
      {entry.is_dir && item('newFile', 'New file')}
      {entry.is_dir && item('newFolder', 'New folder')}
      {item('rename', 'Rename')}
      {item('delete', 'Delete', true)}
    </div>,
    document.body,
  );
}
