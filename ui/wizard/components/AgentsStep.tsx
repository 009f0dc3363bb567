// The wizard's third page: which ready agents (and custom commands) start
// in how many of the panes; the rest open as plain shells.

import { useState } from 'react';
import { isProviderBlocked, modelProvider, providersFor, type ProviderSettings } from '../../base/model/agentClis';
import {
  SHOWN_AGENTS, assignedCount, clampToPanes, quickFill, type AgentEntry, type CustomRow, type QuickFill,
} from '../model/wizardRules';
import type { WizardEnv } from './wizardEnv';

let rowSeq = 0;

function Counter({ value, n, disabled, label, onChange }: {
  value: number; n: number; disabled: boolean; label: string; onChange(v: number): void;
}) {
  return (
    <span className="zarn-wizard-counter">
      <button type="button" aria-label={`Fewer ${label}`} disabled={disabled || value <= 1} onClick={() => onChange(clampToPanes(value - 1, n))}>−</button>
      <span className="zarn-wizard-counter-value">{value}</span>
      <button type="button" aria-label={`More ${label}`} disabled={disabled || value >= n} onClick={() => onChange(clampToPanes(value + 1, n))}>+</button>
    </span>
  );
}

export interface AgentsStepProps {
  env: WizardEnv;
  n: number;
  entries: AgentEntry[];
  rows: CustomRow[];
  dangerous: boolean;
  settings: ProviderSettings;
  harnessesKnown: boolean;
  onEntries(entries: AgentEntry[]): void;
  onRows(rows: CustomRow[]): void;
  onDangerous(on: boolean): void;
  onSavePreset(): void;
  onBack(): void;
  onSkip(): void;
  onCreate(): void;
}

export function AgentsStep(props: AgentsStepProps) {
  const { env, n, entries, rows, dangerous, settings, onEntries, onRows } = props;
  const [showAll, setShowAll] = useState(false);
  const assigned = assignedCount(entries, rows, n, settings);
  const plain = n - assigned;
  const shown = showAll ? entries : entries.slice(0, SHOWN_AGENTS);
  const hidden = entries.length - SHOWN_AGENTS;
  const change = (key: string, patch: Partial<AgentEntry>) => onEntries(entries.map((e) => (e.key === key ? { ...e, ...patch } : e)));
  const changeRow = (id: string, patch: Partial<CustomRow>) => onRows(rows.map((r) => (r.id === id ? { ...r, ...patch } : r)));
  const fill = (kind: QuickFill) => onEntries(quickFill(kind, entries, n, settings));

  return (
    <div className="zarn-wizard-body">
      <h2 className="zarn-wizard-title">Add AI coding agents</h2>
      <p>Pick which agents launch in your {n} {n === 1 ? 'terminal' : 'terminals'} — or skip this step entirely.</p>
      <div className="zarn-wizard-progress">
        <span>
          {assigned} / {n} panes assigned
          {plain > 0 ? ` · ${plain} plain shell${plain > 1 ? 's' : ''}` : ''}
          {assigned >= n ? ' · grid full' : ''}
        </span>
        <span className="zarn-wizard-bar"><span style={{ width: `${Math.round((assigned / n) * 100)}%` }} /></span>
      </div>
      <section className="zarn-wizard-section">
        <h2>QUICK FILL</h2>
        <div className="zarn-wizard-quick">
          <button type="button" className="zarn-wizard-chip" onClick={() => fill('enableAll')}>Enable all</button>
          <button type="button" className="zarn-wizard-chip" onClick={() => fill('oneOfEach')}>One of each</button>
          <button type="button" className="zarn-wizard-chip" onClick={() => fill('splitEvenly')}>Split evenly</button>
        </div>
      </section>
      <section className="zarn-wizard-section zarn-wizard-agents">
        {props.harnessesKnown && entries.length === 0 && (
          <p className="zarn-wizard-empty">
            No ready agents detected.{' '}
            <button type="button" className="zarn-wizard-link" onClick={() => env.openSettings('harnesses')}>Install / sign in →</button>
          </p>
        )}
        {!props.harnessesKnown && <p className="zarn-wizard-empty">Looking for agents…</p>}
        {shown.map((e) => {
          const blocked = isProviderBlocked(e.provider, settings);
          const providers = providersFor(e.harnessId);
          return (
            <div key={e.key} className={`zarn-wizard-agent${e.enabled ? ' is-on' : ''}`} data-agent={e.key}>
              <input type="checkbox" aria-label={e.label} checked={e.enabled} onChange={() => change(e.key, { enabled: !e.enabled })} />
              <button type="button" className="zarn-wizard-agent-name" onClick={() => change(e.key, { enabled: !e.enabled })}>
                {e.fixedProvider ? `★ ${e.label}` : e.label}
              </button>
              {e.enabled && e.count >= n && !blocked && <span className="zarn-wizard-all">ALL</span>}
              <Counter value={e.count} n={n} disabled={!e.enabled || blocked} label={e.label} onChange={(count) => change(e.key, { count })} />
              {!e.fixedProvider && providers.length > 0 && (
                <select aria-label={`${e.label} provider`} value={e.provider} onChange={(ev) => change(e.key, { provider: ev.target.value })}>
                  <option value="">Default (subscription)</option>
                  {providers.map((p) => <option key={p.id} value={p.id}>{p.label}</option>)}
                </select>
              )}
              {blocked && (
                <button type="button" className="zarn-wizard-blocked" onClick={() => env.openSettings('apikeys')}>
                  No {modelProvider(e.provider)?.shortLabel || 'provider'} key — add it in Settings → API Keys
                </button>
              )}
            </div>
          );
        })}
        {hidden > 0 && (
          <button type="button" className="zarn-wizard-link" onClick={() => setShowAll(!showAll)}>
            {showAll ? 'Show fewer agents' : `Show ${hidden} more agents`}
          </button>
        )}
      </section>
      <section className="zarn-wizard-section">
        <h2>CUSTOM COMMAND</h2>
        {rows.map((r) => (
          <div key={r.id} className="zarn-wizard-custom">
            <input type="checkbox" aria-label="Use this command" checked={r.enabled} onChange={() => changeRow(r.id, { enabled: !r.enabled })} />
            <input type="text" aria-label="Custom command" placeholder="e.g. aider --yes-always" value={r.command}
              onChange={(ev) => changeRow(r.id, { command: ev.target.value })} />
            <Counter value={r.count} n={n} disabled={!r.enabled || !r.command.trim()} label="custom panes"
              onChange={(count) => changeRow(r.id, { count })} />
            <button type="button" className="zarn-wizard-remove" title="Remove" onClick={() => onRows(rows.filter((x) => x.id !== r.id))}>✕</button>
          </div>
        ))}
        <button type="button" className="zarn-wizard-link"
          onClick={() => onRows([...rows, { id: `custom-${++rowSeq}`, enabled: true, command: '', count: 1 }])}>+ Add custom command</button>
      </section>
      <label className="zarn-wizard-override">
        <input type="checkbox" checked={dangerous} onChange={() => props.onDangerous(!dangerous)} />
        ⚠ Override mode (bypass permissions) — applies to every agent
      </label>
      <button type="button" className="zarn-wizard-link" onClick={props.onSavePreset}>+ Save current setup as a preset</button>
      <footer className="zarn-wizard-buttons">
        <button type="button" onClick={props.onBack}>← Back</button>
        <button type="button" onClick={props.onSkip}>Skip — no agents</button>
        <button type="button" className="zarn-primary" disabled={assigned === 0} onClick={props.onCreate}>
          {assigned === 0 ? 'Pick at least one agent' : 'Create workspace →'}
        </button>
      </footer>
    </div>
  );
}
