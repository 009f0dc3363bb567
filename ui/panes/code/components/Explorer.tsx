// The explorer column of a code pane: the root's name with "⌖ Open
// folder…", the root level's toolbar (new file, new folder, refresh) and
// the tree with its context menu. New, renamed and deleted entries go
// through the file commands; the level that shows them lists again.

import { useCallback, useMemo, useRef, useState } from 'react';
import { childPath, nameOfPath, siblingPath } from '../model/paths';
import type { PushToast } from '../../../base/model/toasts';
import { useProgram } from '../../../state/programContext';
import { createEntry, deleteEntry, renameEntry } from './codeActions';
import { EntryMenu, type EntryAction } from './EntryMenu';
import { FileTree, type DirEntry, type TreeActions } from './FileTree';

interface Props {
  root: string | null;
  width: number;
  currentPath: string | null;
  onOpenFile(path: string): void;
  onOpenFolder(): void;
}

interface MenuAt { entry: DirEntry; x: number; y: number; relist(): void }

// Asks for a name and makes the entry inside `folder`; a new file opens.
async function askAndCreate(
  pushToast: PushToast, folder: string, isDir: boolean, relist: () => void, onOpenFile: (p: string) => void,
) {
  const name = window.prompt(isDir ? 'New folder name' : 'New file name');
  if (!name) return;
  const path = childPath(folder, name);
  if (!(await createEntry(pushToast, path, isDir))) return;
  relist();
  if (!isDir) onOpenFile(path);
}

export function Explorer({ root, width, currentPath, onOpenFile, onOpenFolder }: Props) {
  const { pushToast } = useProgram();
  const [menu, setMenu] = useState<MenuAt | null>(null);
  const [refresh, setRefresh] = useState(0);
  const rootRelist = useRef<() => void>(() => setRefresh((n) => n + 1));
  const onRelist = useCallback((relist: () => void) => { rootRelist.current = relist; }, []);

  const actions = useMemo<TreeActions>(() => ({
    currentPath,
    openFile: onOpenFile,
    openMenu: (entry, x, y, relist) => setMenu({ entry, x, y, relist }),
  }), [currentPath, onOpenFile]);

  const onAction = async (action: EntryAction, at: MenuAt) => {
    const { entry } = at;
    switch (action) {
      case 'newFile':
      case 'newFolder':
        // Listing the level that holds the folder lists its open folders too.
        return askAndCreate(pushToast, entry.path, action === 'newFolder', at.relist, onOpenFile);
      case 'rename': {
        const name = window.prompt('Rename to', entry.name);
        if (!name || name === entry.name) return;
        if (await renameEntry(pushToast, entry.path, siblingPath(entry.path, name))) at.relist();
        return;
      }
      case 'delete':
        if (!window.confirm(`Delete "${entry.name}"? This cannot be undone.`)) return;
        if (await deleteEntry(pushToast, entry.path)) at.relist();
    }
  };

  return (
    <aside className="zarn-explorer" style={{ width }}>
      <div className="zarn-explorer-head">
        <span className="zarn-explorer-title" title={root ?? undefined}>{root ? nameOfPath(root).toUpperCase() : 'EXPLORER'}</span>
        <button type="button" className="zarn-code-button" title="Open folder…" onClick={onOpenFolder}>⌖</button>
      </div>
      {root && (
        <div className="zarn-explorer-tools">
          <button type="button" title="New file" onClick={() => void askAndCreate(pushToast, root, false, rootRelist.current, onOpenFile)}>＋file</button>
          <button type="button" title="New folder" onClick={() => void askAndCreate(pushToast, root, true, rootRelist.current, onOpenFile)}>＋dir</button>
          <button type="button" title="Refresh" onClick={() => rootRelist.current()}>↻</button>
        </div>
      )}
      <div className="zarn-explorer-body">
        {root ? <FileTree key={root} folder={root} depth={0} actions={actions} refresh={refresh} onRelist={onRelist} />
          : <div className="zarn-tree-pending">loading…</div>}
      </div>
      {menu && <EntryMenu entry={menu.entry} x={menu.x} y={menu.y} onClose={() => setMenu(null)} onAction={(a) => void onAction(a, menu)} />}
    </aside>
  );
}
