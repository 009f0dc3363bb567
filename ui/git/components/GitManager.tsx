// The git manager panel: a modal over the whole window on the folder of
// the pane whose branch badge was clicked. Mounted once at the application
// root; draws nothing while no pane is chosen. Its state and actions live
// in the panel store; this draws them and routes keys and clicks.

import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { errorText, invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import type { ProgramStores } from '../../state/stores';
import { useOverlay } from '../../base/components/useOverlay';
import { createGitPanel, type GitPanelState } from '../model/gitPanel';
import type { StoreApi } from 'zustand/vanilla';
import { GitChanges } from './GitChanges';
import { GitHeader } from './GitHeader';
import { GitFooter } from './GitFooter';
import './git.css';

// Closing gives the keys back to the pane the panel was opened from.
function closePanel({ gitManagerStore, terminals }: ProgramStores): void {
  const blockId = gitManagerStore.getState().ctx?.blockId;
  gitManagerStore.getState().close();
  if (blockId) terminals.focus(blockId);
}

export function GitManager() {
  const program = useProgram();
  const { gitManagerStore, pushToast } = program;
  const ctx = useSlice(gitManagerStore, (s) => s.ctx);
  const [panel] = useState(() => createGitPanel({
    invoke: (cmd, args) => invoke(cmd, args),
    toast: (message, kind) => void pushToast(message, kind, kind === 'error' ? 4000 : undefined),
    errorText,
  }));
  const dialog = useRef<HTMLDivElement>(null);
  useOverlay(ctx !== null);

  useEffect(() => {
    if (!ctx) return;
    void panel.getState().open(ctx);
    dialog.current?.focus();
  }, [panel, ctx]);

  useEffect(() => {
    if (!ctx) return;
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      if (!panel.getState().escape()) closePanel(program);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [panel, ctx, program]);

  if (!ctx) return null;
  const close = () => closePanel(program);
  return (
    <div className="zarn-git-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) close(); }}>
      <div className="zarn-git-panel" role="dialog" aria-modal="true" aria-label="Git Manager" tabIndex={-1} ref={dialog}
        onKeyDown={(e: KeyboardEvent) => e.stopPropagation()}>
        <GitHeader panel={panel} ctx={ctx} onClose={close} />
        <GitBody panel={panel} />
        <GitFooter panel={panel} />
      </div>
    </div>
  );
}

function GitBody({ panel }: { panel: StoreApi<GitPanelState> }) {
  const error = useSlice(panel, (s) => s.error);
  const log = useSlice(panel, (s) => s.log);
  return (
    <div className="zarn-git-body">
      {error && <div className="zarn-git-error" role="alert">{error}</div>}
      <div className="zarn-git-section">RECENT COMMITS</div>
      {log.length === 0
        ? <div className="zarn-git-empty">No commits.</div>
        : log.map((c) => (
          <div className="zarn-git-commit" key={c.hash}>
            <span className="zarn-git-hash">{c.hash}</span>
            <span className="zarn-git-subject" title={c.subject}>{c.subject}</span>
            <span className="zarn-git-author">{c.author}</span>
            <span className="zarn-git-date">{c.rel_date}</span>
          </div>
        ))}
      <GitChanges panel={panel} />
    </div>
  );
}
