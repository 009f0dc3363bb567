// Harnesses: the agent CLIs found on this machine by group, installing the
// npm ones and opening a terminal to sign in to the OAuth ones.

import { useCallback, useEffect, useState } from 'react';
import { errorText, invoke } from '../../ipc';
import type { PushToast } from '../../base/model/toasts';
import { harnessRecords, type HarnessInfo } from '../../base/model/agentClis';
import { harnessGroups, type HarnessRow } from '../model/harnessRows';

function Row({ row, installing, onInstall, onSignIn }: {
  row: HarnessRow; installing: boolean; onInstall(): void; onSignIn(): void;
}) {
  const { action } = row;
  return (
    <div className="zarn-harness-row" data-harness={row.id}>
      <span className={`zarn-harness-dot${row.found ? ' is-found' : ''}`} />
      <span className="zarn-harness-name">{row.name}</span>
      {row.deprecation && <span className="zarn-tag zarn-tag-sunset" title={row.deprecation}>SUNSET</span>}
      {row.windows && <span className="zarn-tag">Local</span>}
      {row.wsl && <span className="zarn-tag">WSL</span>}
      <span className="zarn-harness-actions">
        {action.kind === 'install' && (
          <button type="button" title={action.title} disabled={installing} onClick={onInstall}>{installing ? 'INSTALLING…' : 'INSTALL'}</button>
        )}
        {action.kind === 'signed-in' && (
          <>
            <span className="zarn-harness-signed" title="Signed in — credential found in your home directory">✓ SIGNED IN</span>
            <button type="button" title="Open a terminal to re-run sign-in (e.g. switch accounts)" onClick={onSignIn}>RE-SIGN IN</button>
          </>
        )}
        {action.kind === 'sign-in' && (
          <button type="button" title="Open a terminal to sign in with your own subscription" onClick={onSignIn}>SIGN IN</button>
        )}
        {action.kind === 'not-found' && <span className="zarn-harness-missing">not found</span>}
      </span>
    </div>
  );
}

export function HarnessesSection({ onSignIn, pushToast }: { onSignIn(agentId: string, name: string): void; pushToast: PushToast }) {
  const [infos, setInfos] = useState<HarnessInfo[] | null>(null);
  const [installing, setInstalling] = useState<Set<string>>(() => new Set());
  const [availableOpen, setAvailableOpen] = useState(false);
  const list = useCallback(() => invoke<unknown>('list_harnesses').then(harnessRecords, () => [] as HarnessInfo[]), []);
  useEffect(() => {
    let live = true;
    void list().then((found) => live && setInfos(found));
    return () => { live = false; };
  }, [list]);

  const install = async (id: string) => {
    setInstalling((s) => new Set(s).add(id));
    try {
      const text = await invoke<string>('install_harness', { id });
      pushToast(String(text), 'success', 4000);
      setInfos(await list());
    } catch (e) {
      pushToast(errorText(e), 'error', 6000);
    } finally {
      setInstalling((s) => {
        const next = new Set(s);
        next.delete(id);
        return next;
      });
    }
  };

  const groups = infos ? harnessGroups(infos) : [];
  return (
    <div className="zarn-settings-harnesses">
      <p className="zarn-settings-intro">Agent harness CLIs detected on your machine — checked on the PATH Zarn was started with. Zarn's CLI backends and the per-terminal agent badge use these. Ready agents come first; Zarn can install any npm-backed CLI and, for OAuth ones, walk you through signing in with your own subscription.</p>
      {infos === null && <div className="zarn-settings-hint">Scanning…</div>}
      {infos !== null && groups.length === 0 && <div className="zarn-settings-hint">No agent CLIs detected on this machine.</div>}
      {groups.map((g) => {
        const folded = g.group === 'available' && !availableOpen;
        return (
          <div key={g.group} className="zarn-settings-block" data-group={g.group}>
            {g.group === 'available' ? (
              <button type="button" className="zarn-harness-toggle" aria-expanded={!folded} onClick={() => setAvailableOpen((o) => !o)}>
                {folded ? '▸' : '▾'} {g.label.toUpperCase()} <span className="zarn-harness-count">{g.rows.length}</span>
              </button>
            ) : (
              <div className="zarn-settings-block-label">{g.label.toUpperCase()} <span className="zarn-harness-count">{g.rows.length}</span></div>
            )}
            {!folded && g.rows.map((row) => (
              <Row key={row.id} row={row} installing={installing.has(row.id)} onInstall={() => void install(row.id)}
                onSignIn={() => onSignIn(row.id, row.name)} />
            ))}
          </div>
        );
      })}
    </div>
  );
}
