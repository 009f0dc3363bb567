// The bookmark manager ("★ BOOKMARKS"): folders one level deep, the
// unfiled bookmarks, and dragging a bookmark row onto a folder (or back to
// the unfiled area) to file it. A press becomes a drag only after the
// pointer has moved 4 px.

import { useEffect, useMemo, useRef, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { agentLabel, hasAgent } from '../../base/model/agentClis';
import type { BookmarkDialogStore } from '../model/bookmarkDialog';
import { createBookmarkDrag, type DropTarget } from '../model/bookmarkDrag';
import { groupBookmarks, type Bookmark, type BookmarkFolder, type BookmarkState } from '../model/bookmarks';

export interface BookmarkManagerProps {
  store: StoreApi<BookmarkState>;
  // The page's bookmark dialog, which the edit buttons open.
  dialog: BookmarkDialogStore;
  // Asks for the WSL distributions the edit dialog offers.
  refreshDistros(): void;
}

const sameTarget = (a: DropTarget, b: DropTarget) =>
  (a === null && b === null) || (a !== null && b !== null && a.kind === b.kind && (a.kind !== 'folder' || (b.kind === 'folder' && a.id === b.id)));

function Row({ bookmark, dimmed, onPress, onEdit, onDelete }: {
  bookmark: Bookmark; dimmed: boolean; onPress(e: React.MouseEvent): void; onEdit(): void; onDelete(): void;
}) {
  return (
    <div className={`zarn-bookmark-row${dimmed ? ' is-dragged' : ''}`} data-bookmark-id={bookmark.id} onMouseDown={onPress}>
      <span className="zarn-drag-handle" aria-hidden="true">⠿</span>
      <span aria-hidden="true">{bookmark.kind === 'wsl' ? '🐧' : '▶'}</span>
      <span className="zarn-bookmark-name">{bookmark.name}</span>
      {hasAgent(bookmark.agent) && (
        <span className={`zarn-agent-badge${bookmark.dangerous ? ' is-dangerous' : ''}`}>
          {agentLabel(bookmark.agent)}{bookmark.dangerous ? ' ⚠' : ''}
        </span>
      )}
      <span className="zarn-bookmark-path">{bookmark.cwd}</span>
      <button type="button" className="zarn-row-action" title="Edit bookmark" onClick={onEdit}>✎</button>
      <button type="button" className="zarn-row-action" title="Delete bookmark" onClick={onDelete}>×</button>
    </div>
  );
}

function FolderName({ folder, onRename }: { folder: BookmarkFolder; onRename(name: string): void }) {
  const [editing, setEditing] = useState(false);
  const [value, setValue] = useState(folder.name);
  if (!editing) {
    return <button type="button" className="zarn-folder-name" title="Rename folder"
      onClick={() => { setValue(folder.name); setEditing(true); }}>{folder.name}</button>;
  }
  const finish = (save: boolean) => {
    setEditing(false);
    if (save && value.trim()) onRename(value);
  };
  return (
    <input className="zarn-input" value={value} autoFocus aria-label="Folder name" onChange={(e) => setValue(e.target.value)}
      onBlur={() => finish(true)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') finish(true);
        else if (e.key === 'Escape') { e.stopPropagation(); finish(false); }
      }} />
  );
}

export function BookmarkManager({ store, dialog, refreshDistros }: BookmarkManagerProps) {
  useOverlay(true);
  const bookmarks = useSlice(store, (s) => s.bookmarks);
  const folders = useSlice(store, (s) => s.folders);
  const grouped = useMemo(() => groupBookmarks(bookmarks, folders), [bookmarks, folders]);
  const [folderName, setFolderName] = useState('');
  const drag = useRef(createBookmarkDrag()).current;
  const [dragged, setDragged] = useState<{ id: string; x: number; y: number } | null>(null);
  const [over, setOver] = useState<DropTarget>(null);
  const overRef = useRef<DropTarget>(null);
  const close = () => store.getState().closeManager();

  useEffect(() => { refreshDistros(); }, [refreshDistros]);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      // The edit dialog, when open, takes its own Escape.
      if (e.key !== 'Escape' || dialog.getState().request) return;
      e.stopPropagation();
      store.getState().closeManager();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [store, dialog]);
  useEffect(() => {
    const onMove = (e: MouseEvent) => {
      if (!drag.move(e.clientX, e.clientY)) return;
      setDragged({ id: drag.dragging()!, x: e.clientX, y: e.clientY });
    };
    const onUp = () => {
      const move = drag.release(overRef.current);
      if (move) store.getState().moveBookmark(move.id, move.folderId);
      setDragged(null);
      overRef.current = null;
      setOver(null);
    };
    document.addEventListener('mousemove', onMove);
    document.addEventListener('mouseup', onUp);
    return () => {
      document.removeEventListener('mousemove', onMove);
      document.removeEventListener('mouseup', onUp);
    };
  }, [drag, store]);

  const hover = (target: DropTarget) => ({
    onMouseEnter: () => { overRef.current = target; setOver(target); },
    onMouseMove: () => { if (!sameTarget(overRef.current, target)) { overRef.current = target; setOver(target); } },
    onMouseLeave: () => { if (sameTarget(overRef.current, target)) { overRef.current = null; setOver(null); } },
  });
  const highlighted = (target: DropTarget) => dragged !== null && sameTarget(over, target);
  const row = (b: Bookmark) => (
    <Row key={b.id} bookmark={b} dimmed={dragged?.id === b.id}
      onPress={(e) => {
        if (e.button !== 0 || (e.target instanceof Element && e.target.closest('button'))) return;
        e.preventDefault();
        drag.press(b.id, e.clientX, e.clientY);
      }}
      onEdit={() => dialog.getState().openEdit(b.id, b)}
      onDelete={() => store.getState().remove(b.id)} />
  );
  const plural = (n: number) => `${n} bookmark${n === 1 ? '' : 's'}`;
  const draggedBookmark = dragged ? bookmarks.find((b) => b.id === dragged.id) : undefined;

  return (
    <div className="zarn-modal-backdrop zarn-bookmark-manager" onMouseDown={(e) => { if (e.target === e.currentTarget) close(); }}>
      <div className="zarn-modal" role="dialog" aria-label="Bookmarks" style={{ width: 520, maxHeight: '86vh' }}>
        <div className="zarn-modal-kicker">★ BOOKMARKS</div>
        <p>Drag a bookmark onto a folder to file it. Folders are one level deep.</p>
        <div className="zarn-row">
          <input className="zarn-input" placeholder="New folder name…" value={folderName} onChange={(e) => setFolderName(e.target.value)}
            onKeyDown={(e) => { if (e.key === 'Enter' && folderName.trim()) { store.getState().addFolder(folderName); setFolderName(''); } }} />
          <button type="button" disabled={!folderName.trim()}
            onClick={() => { store.getState().addFolder(folderName); setFolderName(''); }}>+ Folder</button>
        </div>
        <div className="zarn-bookmark-list">
          {folders.map((folder) => {
            const inside = grouped.byFolder.get(folder.id) ?? [];
            const target: DropTarget = { kind: 'folder', id: folder.id };
            return (
              <div key={folder.id} className="zarn-folder" data-folder-id={folder.id}>
                <div className="zarn-folder-head">
                  <button type="button" className={`zarn-fold${folder.collapsed ? '' : ' is-open'}`}
                    title={folder.collapsed ? 'Expand folder' : 'Collapse folder'}
                    onClick={() => store.getState().toggleFolderCollapsed(folder.id)}>▸</button>
                  <FolderName folder={folder} onRename={(name) => store.getState().renameFolder(folder.id, name)} />
                  <span className="zarn-folder-count">{inside.length}</span>
                  <button type="button" className="zarn-row-action" title="Delete folder (keeps its bookmarks)"
                    onClick={() => store.getState().removeFolder(folder.id)}>×</button>
                </div>
                <div className={`zarn-folder-body${highlighted(target) ? ' is-drop-target' : ''}`} data-drop="folder" {...hover(target)}>
                  {folder.collapsed
                    ? <div className="zarn-empty">{plural(inside.length)} · collapsed</div>
                    : inside.length === 0 ? <div className="zarn-empty">Drop bookmarks here</div> : inside.map(row)}
                </div>
              </div>
            );
          })}
          <div className={`zarn-unfiled${highlighted({ kind: 'unfiled' }) ? ' is-drop-target' : ''}`} data-drop="unfiled" {...hover({ kind: 'unfiled' })}>
            <div className="zarn-popup-label">UNFILED ({grouped.unfiled.length})</div>
            {grouped.unfiled.length === 0
              ? <div className="zarn-empty">{bookmarks.length === 0 ? 'No bookmarks yet. Star a pane to add one.' : 'Drop here to remove from a folder'}</div>
              : grouped.unfiled.map(row)}
          </div>
        </div>
        <div className="zarn-modal-footer">
          <span />
          <button type="button" onClick={close}>Close · Esc</button>
        </div>
      </div>
      {draggedBookmark && dragged && (
        <div className="zarn-drag-label" style={{ left: dragged.x + 12, top: dragged.y + 10 }}>{draggedBookmark.name}</div>
      )}
    </div>
  );
}
