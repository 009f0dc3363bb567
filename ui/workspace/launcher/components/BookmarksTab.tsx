// The launcher's second tab: the bookmarks by folder (every folder closed
// when the launcher opens, whatever the manager shows), then the ones
// without a folder. Picking one opens a terminal there.

import { useMemo, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../../base/components/useSlice';
import { groupBookmarks, type Bookmark, type BookmarkState } from '../../../bookmarks/model/bookmarks';
import { agentLabel, hasAgent } from '../../../base/model/agentClis';
import type { LauncherPick } from '../../model/launcherPick';
import { bookmarkPick } from '../model/optionPicks';

export interface BookmarksTabProps {
  store: StoreApi<BookmarkState>;
  defaultDistro: string;
  onPick(pick: LauncherPick): void;
  onDismiss(): void;
}

function BookmarkEntry({ bookmark, onPick, onDelete }: { bookmark: Bookmark; onPick(): void; onDelete(): void }) {
  return (
    <div className="zarn-launcher-bookmark">
      <button type="button" className="zarn-launcher-entry" onClick={onPick}>
        <span className="zarn-launcher-entry-label">
          {bookmark.name}
          {hasAgent(bookmark.agent) && <span className="zarn-agent-badge">{agentLabel(bookmark.agent)}</span>}
          {bookmark.dangerous && <span className="zarn-agent-badge is-dangerous" title="Dangerous / auto-approve mode">⚠</span>}
        </span>
        <span className="zarn-launcher-entry-line">{bookmark.cwd}</span>
      </button>
      <button type="button" className="zarn-launcher-delete" title="Delete bookmark" aria-label="Delete bookmark" onClick={onDelete}>×</button>
    </div>
  );
}

export function BookmarksTab({ store, defaultDistro, onPick, onDismiss }: BookmarksTabProps) {
  const bookmarks = useSlice(store, (s) => s.bookmarks);
  const folders = useSlice(store, (s) => s.folders);
  const grouped = useMemo(() => groupBookmarks(bookmarks, folders), [bookmarks, folders]);
  const [openFolders, setOpenFolders] = useState<ReadonlySet<string>>(new Set());
  const toggle = (id: string) => setOpenFolders((old) => {
    const next = new Set(old);
    if (!next.delete(id)) next.add(id);
    return next;
  });
  const entry = (b: Bookmark) => (
    <BookmarkEntry key={b.id} bookmark={b} onPick={() => onPick(bookmarkPick(b, defaultDistro))} onDelete={() => store.getState().remove(b.id)} />
  );
  const manage = () => {
    onDismiss();
    store.getState().openManager();
  };

  return (
    <div className="zarn-launcher-bookmarks">
      <div className="zarn-launcher-spawn-row">
        <span className="zarn-popup-label">SPAWN A BOOKMARK</span>
        <button type="button" className="zarn-launcher-manage" title="Manage bookmarks & folders" onClick={manage}>⚙ MANAGE</button>
      </div>
      {bookmarks.length === 0 && <div className="zarn-launcher-none">No bookmarks yet — save one from a pane's ★ button.</div>}
      {folders.map((folder) => {
        const inside = grouped.byFolder.get(folder.id) ?? [];
        if (inside.length === 0) return null;
        const isOpen = openFolders.has(folder.id);
        return (
          <div key={folder.id} className="zarn-launcher-folder">
            <button type="button" className="zarn-launcher-fold" aria-expanded={isOpen} onClick={() => toggle(folder.id)}>
              <span>{isOpen ? '▾' : '▸'}</span> {folder.name} <span className="zarn-launcher-count">{inside.length}</span>
            </button>
            {isOpen && inside.map(entry)}
          </div>
        );
      })}
      {grouped.unfiled.map(entry)}
    </div>
  );
}
