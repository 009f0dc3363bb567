// The command-line coding agents the interface knows (in display order) and
// the model backends some of them can be pointed at. Chips, badges, the
// pane header, the bookmark dialogs, the launcher and the terminal pane read
// names, commands, flags and launch lines from here; a missing id and "none"
// both mean "no agent".

import { ANTHROPIC_API_URL, PROVIDER_DOCS, PROVIDER_ENDPOINTS } from './serviceAddresses';

export type InstallKind = 'npm' | 'script' | '';
export type SignInKind = 'oauth' | 'apikey' | 'none';

export interface AgentCli {
  id: string;
  label: string;
  name: string;
  command: string;
  bypassFlag: string;
  resumeFlag: string;
  newSessionFlag: string;
  resumeSessionFlag: string;
  install: InstallKind;
  npmPackage: string;
  signIn: SignInKind;
  deprecation?: string;
  // Where the native side looks for the sign-in (under the home folder) and
  // the words that name the agent in a process's command line.
  credentialFile?: string;
  detectWords: readonly string[];
}

const row = (
  id: string, label: string, name: string, command: string, bypassFlag: string, resumeFlag: string,
  install: InstallKind, npmPackage: string, signIn: SignInKind, detectWords: readonly string[], extra: Partial<AgentCli> = {},
): AgentCli => ({
  id, label, name, command, bypassFlag, resumeFlag, newSessionFlag: '', resumeSessionFlag: '', install, npmPackage, signIn,
  detectWords, ...extra,
});

export const AGENT_CLIS: readonly AgentCli[] = [
  row('none', 'None', 'None', '', '', '', '', '', 'none', []),
  row('claude', 'Claude', 'Claude Code', 'claude', '--dangerously-skip-permissions', '--continue', 'npm', '@anthropic-ai/claude-code', 'oauth',
    ['claude-code', 'claude'],
    { newSessionFlag: '--session-id', resumeSessionFlag: '--resume', credentialFile: '.claude/.credentials.json' }),
  row('codex', 'Codex', 'Codex', 'codex', '--dangerously-bypass-approvals-and-sandbox', '', 'npm', '@openai/codex', 'oauth',
    ['openai/codex', 'openai\\codex', 'codex'], { credentialFile: '.codex/auth.json' }),
  row('grok', 'Grok', 'Grok', 'grok', '--yolo', '-c', 'npm', '@xai-official/grok', 'oauth', ['grok'], { credentialFile: '.grok/auth.json' }),
  row('antigravity', 'Antigravity', 'Antigravity CLI', 'agy', '--dangerously-skip-permissions', '-c', 'script', '', 'oauth',
    ['antigravity', 'agy.exe']),
  row('kimi', 'Kimi', 'Kimi Code', 'kimi', '--yolo', '-c', 'npm', '@moonshot-ai/kimi-code', 'oauth', ['kimi-code', 'kimi'],
    { credentialFile: '.kimi-code/credentials/kimi-code.json' }),
  row('qwen', 'Qwen', 'Qwen Code', 'qwen', '--yolo', '', 'npm', '@qwen-code/qwen-code', 'apikey', ['qwen']),
  row('gemini', 'Gemini', 'Gemini', 'gemini', '--yolo', '', '', '', 'apikey', ['gemini'],
    { deprecation: 'Google sunset Gemini CLI for consumer tiers 2026-06-18 — migrate to Antigravity (agy)' }),
  row('aider', 'Aider', 'Aider', 'aider', '--yes-always', '', '', '', 'apikey', ['aider']),
  row('opencode', 'OpenCode', 'OpenCode', 'opencode', '--auto', '-c', 'npm', 'opencode-ai', 'apikey', ['opencode']),
  row('goose', 'Goose', 'Goose', 'goose', '', '', '', '', 'none', ['goose']),
  row('crush', 'Crush', 'Crush', 'crush', '', '', '', '', 'none', ['crush']),
  row('amp', 'Amp', 'Amp (Sourcegraph)', 'amp', '', '', '', '', 'none', ['@sourcegraph/amp', 'amp.exe']),
  row('droid', 'Droid', 'Droid (Factory)', 'droid', '', '', '', '', 'none', ['factory-ai', '\\droid.exe']),
  row('copilot', 'Copilot', 'GitHub Copilot CLI', 'copilot', '', '', '', '', 'none', ['@github/copilot', 'copilot']),
];

export function agentCli(id: string | undefined): AgentCli | undefined {
  if (!id || id === 'none') return undefined;
  return AGENT_CLIS.find((a) => a.id === id);
}

export const hasAgent = (id: string | undefined): boolean => agentCli(id) !== undefined;
export const agentCommand = (id: string | undefined): string => agentCli(id)?.command ?? '';
export const agentBypassFlag = (id: string | undefined): string => agentCli(id)?.bypassFlag ?? '';
export const agentLabel = (id: string | undefined): string => agentCli(id)?.label ?? '';
export const agentName = (id: string | undefined): string => agentCli(id)?.name ?? '';

export function isSessionCapable(id: string | undefined): boolean {
  const cli = agentCli(id);
  return !!cli && cli.newSessionFlag !== '' && cli.resumeSessionFlag !== '';
}

export function isInstallable(id: string | undefined): boolean {
  const cli = agentCli(id);
  return !!cli && cli.install === 'npm' && cli.npmPackage !== '';
}

// The words typed into a terminal to start an agent, joined by single
// blanks; empty for no agent.
export function launchLine(
  agent: string | undefined, dangerous: boolean, resume: boolean, sessionId?: string, extraArgs: readonly string[] = [],
): string {
  const cli = agentCli(agent);
  if (!cli || !cli.command) return '';
  const words = [cli.command];
  const withSession = isSessionCapable(agent) && !!sessionId;
  if (resume) {
    if (withSession) words.push(cli.resumeSessionFlag, sessionId!);
    else if (cli.resumeFlag) words.push(cli.resumeFlag);
  } else if (withSession) {
    words.push(cli.newSessionFlag, sessionId!);
  }
  words.push(...extraArgs);
  if (dangerous && cli.bypassFlag) words.push(cli.bypassFlag);
  return words.join(' ');
}

// ---- Which agents the launcher offers, from `list_harnesses` ----

export interface HarnessInfo { id: string; windows: boolean; wsl: boolean; authed: boolean }
export type HarnessGroup = 'ready' | 'installed' | 'available';
export interface GroupedHarness extends HarnessInfo { group: HarnessGroup }

// The group of one record; undefined when the launcher does not list it.
export function harnessGroup(info: HarnessInfo): HarnessGroup | undefined {
  if (info.windows || info.wsl) return agentCli(info.id)?.signIn !== 'oauth' || info.authed ? 'ready' : 'installed';
  return isInstallable(info.id) ? 'available' : undefined;
}

const GROUP_ORDER: readonly HarnessGroup[] = ['ready', 'installed', 'available'];

function tableIndex(id: string): number {
  const index = AGENT_CLIS.findIndex((a) => a.id === id);
  return index < 0 ? AGENT_CLIS.length : index;
}

// The listed records by group, then those without a deprecation note, then
// in table order.
export function groupHarnesses(infos: readonly HarnessInfo[]): GroupedHarness[] {
  const listed = infos.flatMap((info) => {
    const group = harnessGroup(info);
    return group ? [{ ...info, group }] : [];
  });
  const deprecated = (id: string) => (agentCli(id)?.deprecation ? 1 : 0);
  return listed.sort((a, b) =>
    GROUP_ORDER.indexOf(a.group) - GROUP_ORDER.indexOf(b.group)
    || deprecated(a.id) - deprecated(b.id)
    || tableIndex(a.id) - tableIndex(b.id));
}

// The records of an answer that look like records; anything else counts as
// nothing found.
export function harnessRecords(answer: unknown): HarnessInfo[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((r) => {
    if (typeof r !== 'object' || r === null || typeof (r as HarnessInfo).id !== 'string') return [];
    const { id, windows, wsl, authed } = r as HarnessInfo;
    return [{ id, windows: windows === true, wsl: wsl === true, authed: authed === true }];
  });
}

// ---- Model backends ----

export type Env = Record<string, string>;

interface Wiring { env(key: string): Env; model: string }

export interface ModelProvider {
  id: string;
  label: string;
  shortLabel: string;
  // Agents pointed at the provider through the environment column below.
  agents: readonly string[];
  env(key: string, address: string): Env;
  // Agents with their own wiring (their key variable and a model argument).
  wiring: Readonly<Record<string, Wiring>>;
  keyHint: string;
  needsBaseUrl: boolean;
  docs: string;
}

const anthropicEnv = (endpoint: string) => (key: string): Env => ({ ANTHROPIC_BASE_URL: endpoint, ANTHROPIC_AUTH_TOKEN: key });

export const MODEL_PROVIDERS: readonly ModelProvider[] = [
  {
    id: 'zai-glm', label: 'z.ai GLM', shortLabel: 'GLM', agents: ['claude'],
    env: (key) => ({
      ...anthropicEnv(PROVIDER_ENDPOINTS['zai-glm']!)(key),
      ANTHROPIC_DEFAULT_OPUS_MODEL: 'GLM-4.7',
      ANTHROPIC_DEFAULT_SONNET_MODEL: 'GLM-4.7',
      ANTHROPIC_DEFAULT_HAIKU_MODEL: 'GLM-4.5-Air',
    }),
    wiring: { opencode: { env: (key) => ({ ZAI_API_KEY: key }), model: 'zai/glm-4.7' } },
    keyHint: 'z.ai API key (Z.AI Open Platform)', needsBaseUrl: false, docs: PROVIDER_DOCS['zai-glm']!,
  },
  {
    id: 'deepseek', label: 'DeepSeek', shortLabel: 'DeepSeek', agents: [],
    env: anthropicEnv(PROVIDER_ENDPOINTS.deepseek!),
    wiring: { opencode: { env: (key) => ({ DEEPSEEK_API_KEY: key }), model: 'deepseek/deepseek-v4-flash' } },
    keyHint: 'DeepSeek API key', needsBaseUrl: false, docs: PROVIDER_DOCS.deepseek!,
  },
  {
    id: 'kimi', label: 'Moonshot Kimi', shortLabel: 'Kimi', agents: [],
    env: anthropicEnv(PROVIDER_ENDPOINTS.kimi!),
    wiring: { opencode: { env: (key) => ({ MOONSHOT_API_KEY: key }), model: 'moonshot/kimi-k2' } },
    keyHint: 'Moonshot API key', needsBaseUrl: false, docs: PROVIDER_DOCS.kimi!,
  },
  {
    id: 'custom', label: 'Custom endpoint…', shortLabel: 'Custom', agents: ['claude'],
    env: (key, address) => ({ ANTHROPIC_BASE_URL: address.trim() || ANTHROPIC_API_URL, ANTHROPIC_AUTH_TOKEN: key }),
    wiring: {},
    keyHint: 'Endpoint API key', needsBaseUrl: true, docs: PROVIDER_DOCS.custom!,
  },
];

export const modelProvider = (id: string | undefined): ModelProvider | undefined => MODEL_PROVIDERS.find((p) => p.id === id);

export const providerShortLabel = (id: string | undefined): string => modelProvider(id)?.shortLabel ?? '';

export function providersFor(agent: string | undefined): ModelProvider[] {
  if (!hasAgent(agent)) return [];
  return MODEL_PROVIDERS.filter((p) => p.wiring[agent!] !== undefined || p.agents.includes(agent!));
}

export function providerEnv(provider: string | undefined, agent: string | undefined, key: string, address = ''): Env {
  const p = modelProvider(provider);
  if (!p) return {};
  const wiring = agent ? p.wiring[agent] : undefined;
  return wiring ? wiring.env(key) : p.env(key, address);
}

export function providerArgs(provider: string | undefined, agent: string | undefined): string[] {
  const wiring = agent ? modelProvider(provider)?.wiring[agent] : undefined;
  return wiring ? ['--model', wiring.model] : [];
}

export interface ProviderSettings { providerKeys: Readonly<Record<string, string>>; providerCustomUrl: string }

// A chosen provider that cannot work yet: no key, or no address where one
// is needed. No provider chosen is never blocked.
export function isProviderBlocked(provider: string | undefined, settings: ProviderSettings): boolean {
  const p = modelProvider(provider);
  if (!p) return false;
  if (!(settings.providerKeys[p.id] ?? '').trim()) return true;
  return p.needsBaseUrl && !settings.providerCustomUrl.trim();
}
