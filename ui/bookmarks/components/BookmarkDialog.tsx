// The bookmark dialog ("NEW BOOKMARK" / "EDIT BOOKMARK"): name, kind, shell
// or distro, path, agent, dangerous mode and colour. Create/Save stays
// inactive while the name or the path is blank.

import { useSlice } from '../../base/components/useSlice';
import { LOCAL_SHELL_KIND, localShells, shellProgram } from '../../workspace/model/localShells';
import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../base/components/useOverlay';
import { AgentChips, ColorPicker } from '../../base/components/PaneChips';
import { agentBypassFlag, hasAgent } from '../../base/model/agentClis';
import type { BookmarkDialogRequest } from '../model/bookmarkDialog';
import { agentLine, bookmarkFromFields, dangerousLine, dialogFields, dialogReady, type BookmarkFields } from '../model/bookmarkForm';
import type { BookmarkState } from '../model/bookmarks';

export interface BookmarkDialogProps {
  request: BookmarkDialogRequest;
  store: StoreApi<BookmarkState>;
  distros: readonly string[];
  defaultDistro: string;
  onClose(): void;
}

export function BookmarkDialog({ request, store, distros, defaultDistro, onClose }: BookmarkDialogProps) {
  useOverlay(true);
  const shells = useSlice(localShells, (s) => s);
  const [f, setF] = useState<BookmarkFields>(() => dialogFields(request.seed, defaultDistro));
  const set = (patch: Partial<BookmarkFields>) => setF((old) => ({ ...old, ...patch }));
  const editing = request.mode === 'edit';
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      onClose();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onClose]);
  const submit = () => {
    if (!dialogReady(f)) return;
    const record = bookmarkFromFields(f);
    if (request.mode === 'edit') {
      const { color, distro, ...rest } = record;
      // Fields the record no longer has are cleared on the stored one.
      store.getState().update(request.id, { ...rest, color, distro });
    } else {
      store.getState().add(record);
    }
    onClose();
  };
  const wsl = f.kind === 'wsl';
  const distroChoices = distros.length > 0 ? distros : ['Ubuntu'];
  const flag = agentBypassFlag(f.agent);
  // What the record's shell runs here: a stored "pwsh" or "cmd" runs the
  // user's shell unless a real pwsh exists.
  const powershell = shellProgram(f.shell, shells) === 'pwsh';
  return (
    <div className="zarn-modal-backdrop zarn-bookmark-dialog" onMouseDown={(e) => { if (e.target === e.currentTarget) onClose(); }}>
      <div className="zarn-modal" role="dialog" aria-label={editing ? 'Edit bookmark' : 'New bookmark'} style={{ width: 440 }}>
        <div className="zarn-modal-kicker">{editing ? 'EDIT BOOKMARK' : 'NEW BOOKMARK'}</div>
        <label className="zarn-field"><span>Name</span>
          <input className="zarn-input" placeholder="Zarn src" value={f.name} autoFocus onChange={(e) => set({ name: e.target.value })} /></label>
        {(distros.length > 0 || wsl) && (
          <div className="zarn-field"><span>Kind</span>
            <div className="zarn-chips">
              <button type="button" className={`zarn-chip${!wsl ? ' is-selected' : ''}`} onClick={() => set({ kind: 'windows', shell: f.shell === 'bash' ? LOCAL_SHELL_KIND : f.shell })}>Local</button>
              <button type="button" className={`zarn-chip${wsl ? ' is-selected' : ''}`} onClick={() => set({ kind: 'wsl' })}>WSL</button>
            </div>
          </div>
        )}
        {wsl ? (
          <label className="zarn-field"><span>Distro</span>
            <select className="zarn-input" value={f.distro} onChange={(e) => set({ distro: e.target.value })}>
              {(distroChoices.includes(f.distro) ? distroChoices : [...distroChoices, f.distro]).map((d) => <option key={d} value={d}>{d}</option>)}
            </select></label>
        ) : (
          <div className="zarn-field"><span>Shell</span>
            <div className="zarn-chips">
              <button type="button" className={`zarn-chip${!powershell ? ' is-selected' : ''}`} onClick={() => set({ shell: LOCAL_SHELL_KIND })}>{shells.local}</button>
              {shells.pwsh && (
                <button type="button" className={`zarn-chip${powershell ? ' is-selected' : ''}`} onClick={() => set({ shell: 'pwsh' })}>PowerShell</button>
              )}
            </div>
          </div>
        )}
        <label className="zarn-field"><span>Path</span>
          <input className="zarn-input" placeholder="/home/me/project" value={f.cwd}
            onChange={(e) => set({ cwd: e.target.value })} /></label>
        <div className="zarn-field"><span>AI Agent</span>
          <AgentChips value={f.agent} onPick={(agent) => set({ agent })} />
          <div className="zarn-popup-line">{agentLine(f.agent)}</div>
        </div>
        {hasAgent(f.agent) && (
          <div className="zarn-field"><span>Dangerous mode</span>
            <label className="zarn-check"><input type="checkbox" checked={f.dangerous} onChange={(e) => set({ dangerous: e.target.checked })} />
              ⚠ Auto-approve (skip permission prompts)</label>
            <div className="zarn-popup-line" title={flag || undefined}>{dangerousLine(f.agent, f.dangerous)}</div>
          </div>
        )}
        <div className="zarn-field"><span>Color</span><ColorPicker value={f.color} onPick={(color) => setF((old) => {
          const next = { ...old };
          if (color) next.color = color;
          else delete next.color;
          return next;
        })} /></div>
        <div className="zarn-modal-actions">
          <button type="button" onClick={onClose}>Cancel</button>
          <button type="button" className="zarn-primary" disabled={!dialogReady(f)} onClick={submit}>{editing ? 'Save' : 'Create'}</button>
        </div>
      </div>
    </div>
  );
}
