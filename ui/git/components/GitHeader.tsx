// The panel's header: the branch button with its menu (switch, or create a
// branch), ahead and behind counts, the folder and the close button.

import { useEffect, useRef } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import type { GitPanelState } from '../model/gitPanel';
import type { GitContext } from '../model/gitTypes';

interface Props { panel: StoreApi<GitPanelState>; ctx: GitContext; onClose(): void }

export function GitHeader({ panel, ctx, onClose }: Props) {
  const status = useSlice(panel, (s) => s.status);
  const menuOpen = useSlice(panel, (s) => s.branchMenuOpen);
  const branch = status ? status.branch : ctx.branch;
  return (
    <div className="zarn-git-header">
      <span className="zarn-git-mark" aria-hidden="true">⎇</span>
      <span className="zarn-git-branch-anchor">
        <button type="button" className="zarn-git-branch-button" title="Switch branch"
          onClick={() => panel.getState().toggleBranchMenu()}>
          {branch ?? ''} ▾
        </button>
        {menuOpen && <BranchMenu panel={panel} />}
      </span>
      {status && status.ahead > 0 && <span className="zarn-git-count" title="ahead of upstream">↑{status.ahead}</span>}
      {status && status.behind > 0 && <span className="zarn-git-count" title="behind upstream">↓{status.behind}</span>}
      <span className="zarn-git-folder" title={ctx.cwd}>{ctx.cwd}</span>
      <button type="button" className="zarn-git-close" title="Close (Esc)" onClick={onClose}>×</button>
    </div>
  );
}

function BranchMenu({ panel }: { panel: StoreApi<GitPanelState> }) {
  const branches = useSlice(panel, (s) => s.branches);
  const busy = useSlice(panel, (s) => s.busy);
  const newBranch = useSlice(panel, (s) => s.newBranch);
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (newBranch !== null) field.current?.focus();
  }, [newBranch !== null]);
  if (!branches) return null;
  const state = () => panel.getState();
  return (
    <div className="zarn-git-menu" role="menu">
      {branches.branches.map((name) => {
        const current = name === branches.current;
        return (
          <button type="button" role="menuitem" key={name} className={current ? 'is-current' : ''}
            disabled={current || busy} onClick={() => void state().checkout(name, false)}>
            {current ? '● ' : '  '}{name}
          </button>
        );
      })}
      <hr />
      {newBranch === null
        ? <button type="button" role="menuitem" disabled={busy} onClick={() => state().startNewBranch()}>＋ New branch…</button>
        : (
          <form onSubmit={(e) => { e.preventDefault(); void state().submitNewBranch(); }}>
            <input ref={field} className="zarn-git-new-branch" placeholder="new-branch-name" value={newBranch}
              disabled={busy} onChange={(e) => state().setNewBranch(e.target.value)} />
          </form>
        )}
    </div>
  );
}
