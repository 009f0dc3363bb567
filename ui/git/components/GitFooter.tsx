// The panel's footer: the commit message and "Commit", then the remote and
// stash buttons and "↻ Refresh".

import type { KeyboardEvent } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { REMOTE_ACTIONS, type GitPanelState, type RemoteAction } from '../model/gitPanel';

export function GitFooter({ panel }: { panel: StoreApi<GitPanelState> }) {
  const message = useSlice(panel, (s) => s.message);
  const busy = useSlice(panel, (s) => s.busy);
  const changes = useSlice(panel, (s) => (s.status?.files.length ?? 0) > 0);
  const state = () => panel.getState();
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      void state().commit();
    }
  };
  return (
    <div className="zarn-git-footer">
      <div className="zarn-git-commit-line">
        <textarea className="zarn-git-message" rows={2} placeholder="Commit message…  (Ctrl+Enter)" value={message}
          onChange={(e) => state().setMessage(e.target.value)} onKeyDown={onKey} />
        <button type="button" className="zarn-git-commit-button" disabled={busy || !changes} onClick={() => void state().commit()}>
          Commit
        </button>
      </div>
      <div className="zarn-git-actions">
        {(Object.keys(REMOTE_ACTIONS) as RemoteAction[]).map((action) => (
          <button type="button" key={action} disabled={busy} onClick={() => void state().runRemote(action)}>
            {REMOTE_ACTIONS[action].button}
          </button>
        ))}
        <span className="zarn-git-fill" />
        <button type="button" title="Refresh" disabled={busy} onClick={() => void state().refresh()}>↻ Refresh</button>
      </div>
    </div>
  );
}
