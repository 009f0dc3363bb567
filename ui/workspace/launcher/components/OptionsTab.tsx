// The launcher's first tab: the agents found on this machine, the ones that
// could be installed, the shells, the WSL distributions, web and tool panes.

import { useState, type ReactNode } from 'react';
import { useSlice } from '../../../base/components/useSlice';
import { localShells } from '../../model/localShells';
import { open } from '../../../ipc';
import type { SettingsSection } from '../../../base/model/settingsRequest';
import { agentName, type GroupedHarness } from '../../../base/model/agentClis';
import type { LauncherPick } from '../../model/launcherPick';
import {
  CONSOLE_ENTRY, TOOL_ENTRIES, WEB_ENTRIES, executableDialog, localEntries, runExePick, wslEntries, type OptionEntry,
} from '../model/optionPicks';

export interface OptionsTabProps {
  harnesses: readonly GroupedHarness[];
  distros: readonly string[];
  windowsHost: boolean;
  openSettings(section: SettingsSection): void;
  onAgent(harness: GroupedHarness): void;
  onPick(pick: LauncherPick): void;
  onDismiss(): void;
}

function Entry({ label, line, onClick }: { label: string; line?: string; onClick(): void }) {
  return (
    <button type="button" className="zarn-launcher-entry" onClick={onClick}>
      <span className="zarn-launcher-entry-label">{label}</span>
      {line && <span className="zarn-launcher-entry-line">{line}</span>}
    </button>
  );
}

const Section = ({ title, children }: { title: string; children: ReactNode }) => (
  <section className="zarn-launcher-section" aria-label={title}>
    <div className="zarn-popup-label">{title}</div>
    {children}
  </section>
);

const nameOf = (id: string) => agentName(id) || id;

export function OptionsTab({ harnesses, distros, windowsHost, openSettings, onAgent, onPick, onDismiss }: OptionsTabProps) {
  const [installOpen, setInstallOpen] = useState(false);
  const local = useSlice(localShells, (s) => s.local);
  const pwsh = useSlice(localShells, (s) => s.pwsh);
  const shells = { local, pwsh };
  const found = harnesses.filter((h) => h.group !== 'available');
  const available = harnesses.filter((h) => h.group === 'available');
  const entry = (e: OptionEntry) => <Entry key={e.key} label={e.label} line={e.line} onClick={() => onPick(e.pick)} />;

  const openHarnessSettings = () => {
    onDismiss();
    openSettings('harnesses');
  };
  const runExecutable = () => {
    open(executableDialog(windowsHost)).then(
      (path) => { if (typeof path === 'string' && path) onPick(runExePick(path)); },
      (e) => console.warn('file dialog failed', e),
    );
  };

  return (
    <div className="zarn-launcher-options">
      {found.length > 0 && (
        <Section title="AI AGENTS">
          {found.map((h) => (
            <Entry key={h.id} label={`✦ ${nameOf(h.id)}`} onClick={() => onAgent(h)}
              line={h.windows ? 'folder + override, then launch' : 'WSL · folder + override, then launch'} />
          ))}
        </Section>
      )}
      {available.length > 0 && (
        <section className="zarn-launcher-section" aria-label="TO INSTALL">
          <button type="button" className="zarn-launcher-fold" aria-expanded={installOpen} onClick={() => setInstallOpen((o) => !o)}>
            <span>{installOpen ? '▾' : '▸'}</span> TO INSTALL <span className="zarn-launcher-count">{available.length}</span>
          </button>
          {installOpen && available.map((h) => (
            <Entry key={h.id} label={`⤓ ${nameOf(h.id)}`} line="set up in Settings → Harnesses" onClick={openHarnessSettings} />
          ))}
        </section>
      )}
      <Section title="LOCAL">{localEntries(shells).map(entry)}</Section>
      {distros.length > 0 && <Section title="WSL">{wslEntries(distros).map(entry)}</Section>}
      <Section title="WEB">{WEB_ENTRIES.map(entry)}</Section>
      <Section title="TOOLS">
        {TOOL_ENTRIES.map(entry)}
        <Entry label="▶ Run executable…" line="run a program in a terminal pane" onClick={runExecutable} />
        {entry(CONSOLE_ENTRY)}
      </Section>
    </div>
  );
}
