// The wizard's first page: one click back into a recent setup, a preset, a
// saved workspace or a bookmarked location, or a single pane of any kind.

import type { ReactNode } from 'react';
import { useSlice } from '../../base/components/useSlice';
import type { Bookmark } from '../../bookmarks/model/bookmarks';
import { panesText } from '../../library/model/library';
import { SEARCH_START_PAGE } from '../../base/model/serviceAddresses';
import { lastSegment } from '../../workspace/model/project';
import type { BlockCreation } from '../../workspace/model/types';
import type { LaunchConfig } from '../model/wizardRules';
import type { WizardEnv } from './wizardEnv';
import { currentShells, localShellRecord, localShells, PWSH_RECORD, shellProgram, type LocalShells } from '../../workspace/model/localShells';

interface QuickPane { key: string; label: string; record: BlockCreation }

// The user's shell first, named after its program; PowerShell where a real
// pwsh exists; WSL where a distribution does.
export function quickPanes(distros: readonly string[], shells: Pick<LocalShells, 'local' | 'pwsh'> = currentShells()): QuickPane[] {
  const first = distros[0];
  return [
    { key: 'shell', label: `▸ ${shells.local}`, record: localShellRecord(shells) },
    ...(shells.pwsh ? [{ key: 'pwsh', label: '▸ PowerShell', record: PWSH_RECORD }] : []),
    ...(first ? [{ key: 'wsl', label: '▸ WSL', record: { kind: 'terminal', shell: 'wsl', shellLabel: 'bash', distro: first, title: first } as BlockCreation }] : []),
    { key: 'web', label: '◉ Web', record: { kind: 'web', url: SEARCH_START_PAGE, title: 'web' } },
    { key: 'code', label: '⌨ Code', record: { kind: 'code', title: 'code' } },
    { key: 'console', label: '✦ Console', record: { kind: 'console', title: 'console' } },
    { key: 'tasks', label: '⛓ Tasks', record: { kind: 'tasks', title: 'tasks' } },
  ];
}

export function bookmarkPane(b: Bookmark): BlockCreation {
  const wsl = b.kind === 'wsl' || b.shell === 'wsl';
  const record: BlockCreation = wsl
    ? { kind: 'terminal', shell: 'wsl', shellLabel: shellProgram('wsl'), distro: b.distro }
    : { kind: 'terminal', shell: b.shell, shellLabel: shellProgram(b.shell) };
  return { ...record, cwd: b.cwd, title: b.name, agent: b.agent, dangerous: b.dangerous, ...(b.color ? { color: b.color } : {}) };
}

const setupLine = (c: LaunchConfig) => `${c.n} panes · ${c.agentSummary}`;

function Section({ title, action, empty, children }: { title: string; action?: ReactNode; empty: string; children: ReactNode[] }) {
  return (
    <section className="zarn-wizard-section">
      <h2>{title}{action}</h2>
      {children.length > 0 ? <ul className="zarn-wizard-list">{children}</ul> : <p className="zarn-wizard-empty">{empty}</p>}
    </section>
  );
}

export interface SetupListProps {
  env: WizardEnv;
  onLaunch(config: LaunchConfig): void;
}

// The recents and presets: a click launches, "✕" removes.
export function SetupLists({ env, onLaunch, compact = false }: SetupListProps & { compact?: boolean }) {
  const recents = useSlice(env.presets, (s) => s.recents);
  const presets = useSlice(env.presets, (s) => s.presets);
  const row = (id: string, name: string, config: LaunchConfig, remove: () => void) => (
    <li key={id} className="zarn-wizard-row">
      <button type="button" className="zarn-wizard-launch" onClick={() => onLaunch(config)}>
        <span className="zarn-wizard-mark">▸</span> <span className="zarn-wizard-name">{name}</span>
        <span className="zarn-wizard-meta">{setupLine(config)}</span>
      </button>
      <button type="button" className="zarn-wizard-remove" title="Remove" onClick={remove}>✕</button>
    </li>
  );
  return (
    <div className={compact ? 'zarn-wizard-setups is-compact' : 'zarn-wizard-setups'}>
      <Section title="RECENT" empty="Recent setups appear here after your first workspace.">
        {recents.map((r) => row(r.id, lastSegment(r.folder) || 'home', r, () => env.presets.getState().deleteRecent(r.id)))}
      </Section>
      <Section title="Presets" empty="No presets yet — build a setup and save it.">
        {presets.map((p) => row(p.id, p.name, p, () => env.presets.getState().deletePreset(p.id)))}
      </Section>
    </div>
  );
}

export interface StartStepProps extends SetupListProps {
  workspaceId: string;
  distros: readonly string[];
  onNew(): void;
}

export function StartStep({ workspaceId, distros, env, onNew, onLaunch }: StartStepProps) {
  const saved = useSlice(env.library, (s) => s.saved);
  const bookmarks = useSlice(env.bookmarks, (s) => s.bookmarks);
  const local = useSlice(localShells, (s) => s.local);
  const pwsh = useSlice(localShells, (s) => s.pwsh);
  const addPane = (record: BlockCreation) => {
    const store = env.workspaces.getState();
    store.setActiveWorkspace(workspaceId);
    env.workspaces.getState().addRootBlock(record);
  };
  const openSaved = (data: string, name: string, color?: string) => {
    env.workspaces.getState().setActiveWorkspace(workspaceId);
    env.workspaces.getState().openSavedWorkspace(data, name, color);
  };
  return (
    <div className="zarn-wizard-body">
      <div className="zarn-wizard-intro">
        <h2 className="zarn-wizard-title">Start a workspace</h2>
        <p>Resume a recent setup, launch a preset, or build a new one.</p>
        <button type="button" className="zarn-primary zarn-wizard-new" onClick={onNew}>New workspace →</button>
      </div>
      <SetupLists env={env} onLaunch={onLaunch} />
      <Section title="Saved workspaces" empty="Saved workspaces appear here — save one from the ▦ Library."
        action={<button type="button" className="zarn-wizard-link" onClick={() => env.library.getState().openLibrary()}>library</button>}>
        {saved.map((s) => (
          <li key={s.id} className="zarn-wizard-row">
            <button type="button" className="zarn-wizard-launch" title={`Open saved workspace "${s.name}"`}
              onClick={() => openSaved(s.data, s.name, s.color)}>
              {s.color ? <span className="zarn-wizard-dot" style={{ background: s.color }} /> : <span className="zarn-wizard-mark">▣</span>}
              <span className="zarn-wizard-name">{s.name}</span>
              <span className="zarn-wizard-meta">{panesText(s.paneCount)}</span>
            </button>
          </li>
        ))}
      </Section>
      <Section title="Bookmarks" empty="No bookmarks yet — ⭐ a pane location to add one."
        action={<button type="button" className="zarn-wizard-link" onClick={() => env.bookmarks.getState().openManager()}>manage</button>}>
        {bookmarks.map((b) => (
          <li key={b.id} className="zarn-wizard-row">
            <button type="button" className="zarn-wizard-launch" title={`Open ${b.name} (${b.cwd})`} onClick={() => addPane(bookmarkPane(b))}>
              <span className="zarn-wizard-dot" style={b.color ? { background: b.color } : undefined} />
              <span className="zarn-wizard-name">{b.name}</span>
              <span className="zarn-wizard-meta">{b.cwd}</span>
            </button>
          </li>
        ))}
      </Section>
      <section className="zarn-wizard-section">
        <h2>Quick pane</h2>
        <div className="zarn-wizard-quick">
          {quickPanes(distros, { local, pwsh }).map((q) => (
            <button key={q.key} type="button" className="zarn-wizard-chip" data-quick={q.key} onClick={() => addPane(q.record)}>{q.label}</button>
          ))}
          <button type="button" className="zarn-wizard-chip" data-quick="library" onClick={() => env.library.getState().openLibrary()}>▦ Library</button>
        </div>
      </section>
    </div>
  );
}
