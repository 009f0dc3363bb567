// The command-line coding agents the interface knows (in display order) and
// the model backends some of them can be pointed at. Chips, badges, the
// pane header and the bookmark dialogs read names, commands and bypass flags
// from here; a missing id and "none" both mean "no agent".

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
}

const row = (
  id: string, label: string, name: string, command: string, bypassFlag: string, resumeFlag: string,
  install: InstallKind, npmPackage: string, signIn: SignInKind, extra: Partial<AgentCli> = {},
): AgentCli => ({
  id, label, name, command, bypassFlag, resumeFlag, newSessionFlag: '', resumeSessionFlag: '', install, npmPackage, signIn, ...extra,
});

export const AGENT_CLIS: readonly AgentCli[] = [
  row('none', 'None', 'None', '', '', '', '', '', 'none'),
  row('claude', 'Claude', 'Claude Code', 'claude', '--dangerously-skip-permissions', '--continue', 'npm', '@anthropic-ai/claude-code', 'oauth',
    { newSessionFlag: '--session-id', resumeSessionFlag: '--resume' }),
  row('codex', 'Codex', 'Codex', 'codex', '--dangerously-bypass-approvals-and-sandbox', '', 'npm', '@openai/codex', 'oauth'),
  row('grok', 'Grok', 'Grok', 'grok', '--yolo', '-c', 'npm', '@xai-official/grok', 'oauth'),
  row('antigravity', 'Antigravity', 'Antigravity CLI', 'agy', '--dangerously-skip-permissions', '-c', 'script', '', 'oauth'),
  row('kimi', 'Kimi', 'Kimi Code', 'kimi', '--yolo', '-c', 'npm', '@moonshot-ai/kimi-code', 'oauth'),
  row('qwen', 'Qwen', 'Qwen Code', 'qwen', '--yolo', '', 'npm', '@qwen-code/qwen-code', 'apikey'),
  row('gemini', 'Gemini', 'Gemini', 'gemini', '--yolo', '', '', '', 'apikey',
    { deprecation: 'Google sunset Gemini CLI for consumer tiers 2026-06-18 — migrate to Antigravity (agy)' }),
  row('aider', 'Aider', 'Aider', 'aider', '--yes-always', '', '', '', 'apikey'),
  row('opencode', 'OpenCode', 'OpenCode', 'opencode', '--auto', '-c', 'npm', 'opencode-ai', 'apikey'),
  row('goose', 'Goose', 'Goose', 'goose', '', '', '', '', 'none'),
  row('crush', 'Crush', 'Crush', 'crush', '', '', '', '', 'none'),
  row('amp', 'Amp', 'Amp (Sourcegraph)', 'amp', '', '', '', '', 'none'),
  row('droid', 'Droid', 'Droid (Factory)', 'droid', '', '', '', '', 'none'),
  row('copilot', 'Copilot', 'GitHub Copilot CLI', 'copilot', '', '', '', '', 'none'),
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

// Model backends: only what the pane header shows (the short label after
// the agent's name); their environment and launch arguments belong to the
// pane launcher.
export const MODEL_PROVIDERS: readonly { id: string; label: string; shortLabel: string }[] = [
  { id: 'zai-glm', label: 'z.ai GLM', shortLabel: 'GLM' },
  { id: 'deepseek', label: 'DeepSeek', shortLabel: 'DeepSeek' },
  { id: 'kimi', label: 'Moonshot Kimi', shortLabel: 'Kimi' },
  { id: 'custom', label: 'Custom endpoint…', shortLabel: 'Custom' },
];

export const providerShortLabel = (id: string | undefined): string =>
  MODEL_PROVIDERS.find((p) => p.id === id)?.shortLabel ?? '';
