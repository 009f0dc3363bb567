// The workspace library ("▣ WORKSPACES"): save the active workspace under a
// name and colour, and open or delete saved ones. Escape, a click on the
// backdrop or "Close · Esc" closes it. Nothing is reported as saved unless
// it reached storage.

import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { saveWorkspaceTo, savedToast } from '../../tabs/model/tabs';
import { paneCount } from '../../workspace/model/paneAggregates';
import { activeOf, type WorkspaceState } from '../../workspace/model/workspaceStore';
import { ageText, panesText, WORKSPACE_COLORS, type LibraryState } from '../model/library';

export interface LibraryDialogProps {
  library: StoreApi<LibraryState>;
  workspaces: StoreApi<WorkspaceState>;
  now?: () => number;
}

export function LibraryDialog({ library, workspaces, now = Date.now }: LibraryDialogProps) {
  const { pushToast } = useProgram();
  useOverlay(true);
  const saved = useSlice(library, (s) => s.saved);
  const active = useSlice(workspaces, (s) => activeOf(s));
  const [name, setName] = useState(active.name || 'Workspace');
  const [color, setColor] = useState<string | undefined>(active.color);
  const close = () => library.getState().closeLibrary();
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      library.getState().closeLibrary();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [library]);

  const trimmed = name.trim();
  const overwriting = trimmed !== '' && saved.some((e) => e.name === trimmed);
  const panes = paneCount(active);
  const save = () => {
    if (!trimmed) return;
    const outcome = saveWorkspaceTo(library.getState(), active, trimmed, color);
    const toast = savedToast(outcome, trimmed);
    pushToast(toast.message, toast.kind);
  };
  const pickColor = (hex: string | undefined) => {
    const next = hex === undefined || hex === color ? undefined : hex;
    setColor(next);
    workspaces.getState().setWorkspaceColor(active.id, next ?? null);
  };
  const remove = (id: string) => {
    const outcome = library.getState().remove(id);
    if (!outcome.stored) pushToast(`Couldn't delete the saved workspace: ${outcome.reason}`, 'error');
  };
  const open = (data: string, entryName: string, entryColor: string | undefined) => {
    workspaces.getState().openSavedWorkspace(data, entryName, entryColor);
    close();
  };
  const time = now();

  return (
    <div className="zarn-modal-backdrop zarn-library" onMouseDown={(e) => { if (e.target === e.currentTarget) close(); }}>
      <div className="zarn-modal" role="dialog" aria-label="Workspaces">
        <div className="zarn-modal-kicker">▣ WORKSPACES</div>
        <div className="zarn-popup-label">SAVE CURRENT · {panesText(panes)}</div>
        <div className="zarn-row">
          <input className="zarn-input" placeholder="Workspace name…" value={name} onChange={(e) => setName(e.target.value)}
            onKeyDown={(e) => { if (e.key === 'Enter') save(); }} />
          <button type="button" className="zarn-primary" disabled={!trimmed} onClick={save}>{overwriting ? 'Overwrite' : 'Save'}</button>
        </div>
        {overwriting && <div className="zarn-popup-line">A saved workspace named “{trimmed}” will be replaced.</div>}
        <div className="zarn-popup-label">COLOR</div>
        <div className="zarn-color-picker">
          {WORKSPACE_COLORS.map((c) => (
            <button key={c.hex} type="button" title={c.name} aria-label={c.name} aria-pressed={color === c.hex}
              className={`zarn-swatch${color === c.hex ? ' is-selected' : ''}`} style={{ background: c.hex }} onClick={() => pickColor(c.hex)} />
          ))}
          <button type="button" className={`zarn-swatch is-default${color ? '' : ' is-selected'}`} title="No colour" onClick={() => pickColor(undefined)}>⊘</button>
        </div>
        <div className="zarn-popup-label">SAVED ({saved.length})</div>
        <div className="zarn-library-list">
          {saved.length === 0 && <div className="zarn-empty">No saved workspaces yet. Save the current one above.</div>}
          {saved.map((entry) => (
            <div key={entry.id} className="zarn-library-row" data-entry-id={entry.id}>
              {entry.color ? <span className="zarn-origin-dot" style={{ background: entry.color }} /> : <span aria-hidden="true">▣</span>}
              <button type="button" className="zarn-library-name" title="Open as a new workspace"
                onClick={() => open(entry.data, entry.name, entry.color)}>{entry.name}</button>
              <span className="zarn-library-meta">{panesText(entry.paneCount)} · {ageText(entry.savedAt, time)}</span>
              <button type="button" onClick={() => open(entry.data, entry.name, entry.color)}>OPEN</button>
              <button type="button" className="zarn-row-delete" title="Delete saved workspace" onClick={() => remove(entry.id)}>×</button>
            </div>
          ))}
        </div>
        <div className="zarn-modal-footer">
          <span />
          <button type="button" onClick={close}>Close · Esc</button>
        </div>
      </div>
    </div>
  );
}
