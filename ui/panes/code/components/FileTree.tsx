// One level of the explorer's tree: the entries of a folder in the order the
// native side lists them, folders opening a nested level that lists again
// each time it opens. The root level re-lists when its refresh count moves.

import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../../../ipc';
import { fileIcon, folderIcon } from '../model/paths';

export interface DirEntry { name: string; path: string; is_dir: boolean; size: number }
interface DirListing { dir: string; parent: string | null; entries: DirEntry[] }

export interface TreeActions {
  currentPath: string | null;
  openFile(path: string): void;
  openMenu(entry: DirEntry, x: number, y: number, relist: () => void): void;
}

interface Props {
  folder: string;
  depth: number;
  actions: TreeActions;
  refresh?: number;
  // The root level hands its re-list to the toolbar.
  onRelist?(relist: () => void): void;
}

export function FileTree({ folder, depth, actions, refresh = 0, onRelist }: Props) {
  const [entries, setEntries] = useState<DirEntry[] | null>(null);
  const [open, setOpen] = useState<Set<string>>(() => new Set());
  const [listing, setListing] = useState(0);
  const relist = useCallback(() => setListing((n) => n + 1), []);

  useEffect(() => onRelist?.(relist), [onRelist, relist]);
  useEffect(() => {
    let live = true;
    invoke<DirListing>('editor_list_dir', { path: folder }).then(
      (answer) => live && setEntries(Array.isArray(answer?.entries) ? answer.entries : []),
      () => live && setEntries([]),
    );
    return () => { live = false; };
  }, [folder, listing, refresh]);

  if (entries === null) return <div className="zarn-tree-pending" style={{ paddingLeft: 8 + depth * 12 }}>…</div>;
  const toggle = (path: string) => setOpen((was) => {
    const next = new Set(was);
    if (!next.delete(path)) next.add(path);
    return next;
  });
  return (
    <ul className="zarn-tree" role={depth === 0 ? 'tree' : 'group'}>
      {entries.map((entry) => {
        const expanded = entry.is_dir && open.has(entry.path);
        return (
          <li key={entry.path} role="treeitem" aria-expanded={entry.is_dir ? expanded : undefined}>
            <div
              className={`zarn-tree-row${entry.path === actions.currentPath ? ' is-current' : ''}${entry.name.startsWith('.') ? ' is-hidden' : ''}`}
              style={{ paddingLeft: 8 + depth * 12 }} title={entry.path} data-path={entry.path}
              onClick={() => (entry.is_dir ? toggle(entry.path) : actions.openFile(entry.path))}
              onContextMenu={(e) => {
                e.preventDefault();
                actions.openMenu(entry, e.clientX, e.clientY, relist);
              }}>
              {entry.is_dir && <span className="zarn-tree-caret">{expanded ? '▾' : '▸'}</span>}
              <span className="zarn-tree-icon" aria-hidden="true">{entry.is_dir ? folderIcon(expanded) : fileIcon(entry.name)}</span>
              <span className="zarn-tree-name">{entry.name}</span>
            </div>
            {expanded && <FileTree folder={entry.path} depth={depth + 1} actions={actions} refresh={refresh + listing} />}
          </li>
        );
      })}
    </ul>
  );
}
