// The screen of an empty workspace: a start page (recent setups, presets,
// saved workspaces, bookmarks, quick panes), then a folder and pane count,
// then the agents that run in the panes. Its choices live only while it is
// shown; launching fills the workspace and so makes it disappear.

import { useEffect, useMemo, useState } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { configFromChoices, followEntries, shellsOnly, type AgentEntry, type CustomRow, type LaunchConfig } from '../model/wizardRules';
import { launchSetup } from '../model/wizardLaunch';
import { harnessRecords, type HarnessInfo } from '../../base/model/agentClis';
import { lastSegment } from '../../workspace/model/project';
import type { WizardEnv } from './wizardEnv';
import { StartStep } from './StartStep';
import { LayoutStep } from './LayoutStep';
import { AgentsStep } from './AgentsStep';
import './wizard.css';

export type WizardStep = 'start' | 'layout' | 'agents';

const STEPS: { step: WizardStep; mark: string; label: string }[] = [
  { step: 'start', mark: '①', label: 'Start' },
  { step: 'layout', mark: '②', label: 'Layout' },
  { step: 'agents', mark: '③', label: 'Agents' },
];

export interface WorkspaceWizardProps {
  workspaceId: string;
  distros: readonly string[];
  env: WizardEnv;
}

// `list_harnesses` once per wizard; a failure counts as no agents.
function useHarnesses(env: WizardEnv): HarnessInfo[] | null {
  const [harnesses, setHarnesses] = useState<HarnessInfo[] | null>(null);
  useEffect(() => {
    let live = true;
    env.listHarnesses().then((answer) => live && setHarnesses(harnessRecords(answer)), () => live && setHarnesses([]));
    return () => { live = false; };
  }, [env]);
  return harnesses;
}

export function WorkspaceWizard({ workspaceId, distros, env }: WorkspaceWizardProps) {
  const [step, setStep] = useState<WizardStep>('start');
  const [folder, setFolder] = useState('');
  const [n, setN] = useState(2);
  const [dangerous, setDangerous] = useState(false);
  const [entries, setEntries] = useState<AgentEntry[]>([]);
  const [rows, setRows] = useState<CustomRow[]>([]);
  const harnesses = useHarnesses(env);
  const providerKeys = useSlice(env.settings, (s) => s.providerKeys);
  const providerCustomUrl = useSlice(env.settings, (s) => s.providerCustomUrl);
  const settings = useMemo(() => ({ providerKeys, providerCustomUrl }), [providerKeys, providerCustomUrl]);
  // The entries follow the keys: one set while the wizard is open brings
  // its entry in, with the choices already made kept.
  useEffect(() => {
    if (!harnesses) return;
    setEntries((chosen) => followEntries(chosen, harnesses, settings));
  }, [harnesses, settings]);

  const launch = (config: LaunchConfig) => launchSetup(workspaceId, config, {
    ...env.launch, workspaces: env.workspaces, presets: env.presets, settings: () => env.settings.getState(),
  });
  const current = (): LaunchConfig => configFromChoices(folder, n, entries, rows, dangerous, settings);
  const savePreset = () => {
    const config = current();
    const answer = env.prompt('Preset name', lastSegment(config.folder));
    if (answer === null) return;
    env.presets.getState().savePreset(answer.trim() || `${config.n} panes`, config);
  };
  const setCount = (value: number) => {
    setN(value);
    setEntries((list) => list.map((e) => ({ ...e, count: Math.min(e.count, value) })));
    setRows((list) => list.map((r) => ({ ...r, count: Math.min(r.count, value) })));
  };

  return (
    <section className="zarn-wizard" aria-label="New workspace">
      <div className="zarn-wizard-card">
        <header className="zarn-wizard-head">
          <h1>◆ NEW WORKSPACE</h1>
          <nav className="zarn-wizard-steps">
            {STEPS.map((s, i) => (
              <span key={s.step} className="zarn-wizard-step-wrap">
                {i > 0 && <span className="zarn-wizard-step-line" aria-hidden="true">─</span>}
                <button type="button" className={`zarn-wizard-step${step === s.step ? ' is-current' : ''}`}
                  aria-current={step === s.step ? 'step' : undefined} onClick={() => setStep(s.step)}>
                  <span className="zarn-wizard-step-mark">{s.mark}</span> {s.label}
                </button>
              </span>
            ))}
          </nav>
        </header>
        {step === 'start' && (
          <StartStep workspaceId={workspaceId} distros={distros} env={env} onNew={() => setStep('layout')} onLaunch={launch} />
        )}
        {step === 'layout' && (
          <LayoutStep env={env} folder={folder} n={n} onFolder={setFolder} onCount={setCount} onLaunch={launch}
            onSavePreset={savePreset} onBack={() => setStep('start')} onNext={() => setStep('agents')}
            onPlain={() => launch(shellsOnly(folder, n))} />
        )}
        {step === 'agents' && (
          <AgentsStep env={env} n={n} entries={entries} rows={rows} dangerous={dangerous} settings={settings}
            harnessesKnown={harnesses !== null} onEntries={setEntries} onRows={setRows} onDangerous={setDangerous}
            onSavePreset={savePreset} onBack={() => setStep('layout')} onSkip={() => launch(shellsOnly(folder, n))}
            onCreate={() => launch(current())} />
        )}
      </div>
    </section>
  );
}
