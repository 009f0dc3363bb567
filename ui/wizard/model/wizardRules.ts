// The workspace wizard's arithmetic: which agents it offers, how many panes
// its choices fill, the three quick fills, the one-line summary of a setup
// and the pane records a setup launches (agents first, then custom
// commands, then plain shells, never more than the pane count).

import {
  agentName, groupHarnesses, isProviderBlocked, modelProvider, providerEnv, type HarnessInfo, type ProviderSettings,
} from '../../base/model/agentClis';
import type { BlockCreation } from '../../workspace/model/types';
import { currentShells, localShellRecord } from '../../workspace/model/localShells';

export const PANE_COUNTS = [1, 2, 4, 6, 8, 10, 12] as const;
export const SHOWN_AGENTS = 6;
export const GLM_PROVIDER = 'zai-glm';

export interface AgentChoice { harnessId: string; provider: string; count: number }
export interface CustomCommand { command: string; count: number }

// One launchable setup, as recents and presets keep it.
export interface LaunchConfig {
  folder: string;
  n: number;
  agents: AgentChoice[];
  customCmds: CustomCommand[];
  dangerous: boolean;
  agentSummary: string;
}

// One agent row of the agents step.
export interface AgentEntry {
  key: string;
  harnessId: string;
  label: string;
  // A fixed entry always runs on its own provider, which cannot be changed.
  fixedProvider: boolean;
  provider: string;
  enabled: boolean;
  count: number;
}

export interface CustomRow { id: string; enabled: boolean; command: string; count: number }

// The entries for the ready agents in the launcher's order; an extra
// "OpenCode (GLM)" entry first when OpenCode is ready and a GLM key is set.
export function agentEntries(harnesses: readonly HarnessInfo[], settings: ProviderSettings): AgentEntry[] {
  const ready = groupHarnesses(harnesses).filter((h) => h.group === 'ready' && h.id !== 'none');
  const entries: AgentEntry[] = ready.map((h) => ({
    key: h.id, harnessId: h.id, label: agentName(h.id) || h.id, fixedProvider: false, provider: '', enabled: false, count: 1,
  }));
  const glmKey = (settings.providerKeys[GLM_PROVIDER] ?? '').trim();
  if (ready.some((h) => h.id === 'opencode') && glmKey) {
    entries.unshift({
      key: `opencode:${GLM_PROVIDER}`, harnessId: 'opencode', label: 'OpenCode (GLM)', fixedProvider: true,
      provider: GLM_PROVIDER, enabled: false, count: 1,
    });
  }
  return entries;
}

// The entries on offer now, in their order, each keeping the choices made
// on it while the wizard was open: a GLM key set or cleared meanwhile adds
// or drops the "OpenCode (GLM)" entry and changes nothing else.
export function followEntries(
  chosen: readonly AgentEntry[], harnesses: readonly HarnessInfo[], settings: ProviderSettings,
): AgentEntry[] {
  const byKey = new Map(chosen.map((e) => [e.key, e]));
  return agentEntries(harnesses, settings).map((e) => byKey.get(e.key) ?? e);
}

const clampCount = (count: number, n: number) => Math.max(1, Math.min(Math.max(1, n), Math.floor(count) || 1));
export const clampToPanes = clampCount;

const activeRows = (rows: readonly CustomRow[]) => rows.filter((r) => r.enabled && r.command.trim() !== '');

export function assignedCount(
  entries: readonly AgentEntry[], rows: readonly CustomRow[], n: number, settings: ProviderSettings,
): number {
  const agents = entries.filter((e) => e.enabled && !isProviderBlocked(e.provider, settings)).reduce((sum, e) => sum + e.count, 0);
  const custom = activeRows(rows).reduce((sum, r) => sum + r.count, 0);
  return Math.min(n, agents + custom);
}

export type QuickFill = 'enableAll' | 'oneOfEach' | 'splitEvenly';

export function quickFill(kind: QuickFill, entries: readonly AgentEntry[], n: number, settings: ProviderSettings): AgentEntry[] {
  if (kind === 'enableAll') return entries.map((e) => ({ ...e, enabled: true, count: Math.max(1, e.count) }));
  if (kind === 'oneOfEach') return entries.map((e) => ({ ...e, enabled: true, count: 1 }));
  const picked = entries.filter((e) => e.enabled && !isProviderBlocked(e.provider, settings));
  const share = picked.length > 0 ? picked : entries;
  const k = share.length;
  if (k === 0) return [...entries];
  const keys = share.map((e) => e.key);
  return entries.map((e) => {
    const index = keys.indexOf(e.key);
    if (index < 0) return e;
    const count = Math.floor(n / k) + (index < n % k ? 1 : 0);
    return { ...e, enabled: true, count: Math.max(1, count) };
  });
}

export function agentChoiceLabel(choice: Pick<AgentChoice, 'harnessId' | 'provider'>): string {
  const name = agentName(choice.harnessId) || choice.harnessId;
  if (!choice.provider) return name;
  return `${name} (${modelProvider(choice.provider)?.shortLabel || choice.provider})`;
}

export function summaryText(config: Pick<LaunchConfig, 'agents' | 'customCmds'>): string {
  const parts = [
    ...config.agents.map((a) => `${a.count}× ${agentChoiceLabel(a)}`),
    ...config.customCmds.map((c) => `${c.count}× ${c.command}`),
  ];
  return parts.length > 0 ? parts.join(' · ') : 'shells only';
}

// The setup "Create workspace" launches: enabled, unblocked agents with a
// count, and enabled custom rows with a command.
export function configFromChoices(
  folder: string, n: number, entries: readonly AgentEntry[], rows: readonly CustomRow[], dangerous: boolean,
  settings: ProviderSettings,
): LaunchConfig {
  const agents = entries
    .filter((e) => e.enabled && e.count > 0 && !isProviderBlocked(e.provider, settings))
    .map((e) => ({ harnessId: e.harnessId, provider: e.provider, count: e.count }));
  const customCmds = activeRows(rows).map((r) => ({ command: r.command.trim(), count: r.count }));
  return { folder, n, agents, customCmds, dangerous, agentSummary: summaryText({ agents, customCmds }) };
}

export function shellsOnly(folder: string, n: number): LaunchConfig {
  return { folder, n, agents: [], customCmds: [], dangerous: false, agentSummary: 'shells only' };
}

export interface LaunchPlan {
  n: number;
  records: BlockCreation[];
  // The grid positions that run a custom command, with the command.
  commands: { index: number; command: string }[];
}

const hostTerminal = (folder: string, title: string): BlockCreation => ({
  ...localShellRecord(), title, ...(folder.trim() ? { cwd: folder.trim() } : {}),
});

export function launchPlan(config: LaunchConfig, settings: ProviderSettings): LaunchPlan {
  const n = Math.max(1, Math.floor(config.n) || 1);
  const records: BlockCreation[] = [];
  const commands: LaunchPlan['commands'] = [];
  for (const agent of config.agents) {
    if (agent.count <= 0 || isProviderBlocked(agent.provider, settings)) continue;
    for (let i = 0; i < agent.count && records.length < n; i += 1) {
      const record: BlockCreation = {
        ...hostTerminal(config.folder, agentName(agent.harnessId) || agent.harnessId),
        agent: agent.harnessId, dangerous: config.dangerous,
      };
      if (agent.provider) {
        const key = settings.providerKeys[agent.provider] ?? '';
        record.env = providerEnv(agent.provider, agent.harnessId, key, settings.providerCustomUrl);
        record.provider = agent.provider;
      }
      records.push(record);
    }
  }
  for (const custom of config.customCmds) {
    if (custom.count <= 0 || !custom.command.trim()) continue;
    for (let i = 0; i < custom.count && records.length < n; i += 1) {
      commands.push({ index: records.length, command: custom.command.trim() });
      records.push(hostTerminal(config.folder, 'custom'));
    }
  }
  while (records.length < n) records.push(hostTerminal(config.folder, currentShells().local));
  return { n, records, commands };
}

export const paneWord = (n: number, one = 'pane', many = 'panes') => (n === 1 ? one : many);
