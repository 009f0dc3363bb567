// How a pane presents itself: the six statuses with their fixed labels and
// colours, the pane's origin and its tag, the title its header pill shows,
// the origin label, the pill colours, token counts, elapsed times and the
// location line of the header. Pure functions over a block, so the header,
// the fleet lists and the command center agree on every text.

import { agentName, hasAgent, providerShortLabel } from '../../base/model/agentClis';
import type { Block } from './types';
import { parseUrl } from '../../base/model/webUrl';
import { shellProgram, type LocalShells } from './localShells';

export interface StatusLook { value: string; label: string; color: string; rgb: string; pulse: boolean }

const STATUS_LIST: readonly StatusLook[] = [
  { value: 'thinking', label: 'THINKING', color: '#5EE0D7', rgb: '94 224 215', pulse: true },
  { value: 'awaiting', label: 'AWAITING', color: '#F5A623', rgb: '245 166 35', pulse: true },
  { value: 'speaking', label: 'SPEAKING', color: '#E85FC5', rgb: '232 95 197', pulse: true },
  { value: 'done', label: 'DONE', color: '#7ED98A', rgb: '126 217 138', pulse: false },
  { value: 'idle', label: 'IDLE', color: '#7C969F', rgb: '124 150 159', pulse: false },
  { value: 'error', label: 'ERROR', color: '#FF6B6B', rgb: '255 107 107', pulse: true },
];

export const PANE_STATUSES = STATUS_LIST.map((s) => s.value);

// Any value outside the six is drawn as idle.
export function statusLook(value: string | undefined): StatusLook {
  return STATUS_LIST.find((s) => s.value === value) ?? STATUS_LIST[4]!;
}

// Terminals, consoles and the debugger run here, on this machine: "LOCAL"
// (a record made for WSL or Windows opens the local shell too). The WSL tag
// only colours the WSL choices, which appear where a distribution exists.
export type Origin = 'local' | 'wsl' | 'web';

export const ORIGIN_TAGS: Record<Origin, { label: string; color: string }> = {
  local: { label: 'LOCAL', color: '#8B7DFF' },
  wsl: { label: 'WSL', color: '#5EE8FF' },
  web: { label: 'WEB', color: '#FF4DD2' },
};

export function paneOrigin(block: Pick<Block, 'kind'>): Origin {
  switch (block.kind) {
    case 'terminal':
    case 'console':
    case 'debug':
      return 'local';
    default:
      return 'web';
  }
}

const SHELL_NAMES = ['pwsh', 'cmd', 'bash', 'powershell', 'shell', 'local'];

export function lastPathSegment(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const parts = trimmed.split(/[\\/]/);
  return parts[parts.length - 1] ?? '';
}

// A terminal called after its shell (or its distro) is named after its
// folder instead, or after the program it really runs.
export function paneTitle(block: Pick<Block, 'kind' | 'title' | 'cwd' | 'distro' | 'shell'>, shells?: LocalShells): string {
  if (block.kind !== 'terminal') return block.title;
  const title = (block.title ?? '').trim();
  const program = shellProgram(block.shell, shells);
  const lower = title.toLowerCase();
  const generic = title === '' || SHELL_NAMES.includes(lower) || lower === program || title === block.distro;
  if (!generic) return title;
  if (block.cwd) {
    const segment = lastPathSegment(block.cwd);
    if (segment) return segment;
  }
  return title === '' ? 'shell' : program;
}

export function originLabel(block: Pick<Block, 'kind' | 'agent' | 'provider'>): string {
  const word = ORIGIN_TAGS[paneOrigin(block)].label;
  if (hasAgent(block.agent)) {
    const provider = providerShortLabel(block.provider);
    return `${word} / ${agentName(block.agent)}${provider ? ` · ${provider}` : ''}`;
  }
  return word;
}

export function pillColors(color: string): { color: string; background: string; borderColor: string } {
  return { color, background: `${color}1f`, borderColor: `${color}80` };
}

export function tokenText(n: number): string {
  return n < 1000 ? String(n) : `${Math.round(n / 1000)}k`;
}

export function elapsedText(since: number, now: number): string {
  const seconds = Math.max(0, Math.floor((now - since) / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export interface TokenMeter { fillPercent: number; warn: boolean; text: string; tooltip: string }

export function tokenMeter(tokens: number, limit: number | undefined): TokenMeter {
  const fraction = limit && limit > 0 ? Math.min(1, tokens / limit) : 0;
  return {
    fillPercent: Math.max(4, fraction * 100),
    warn: fraction >= 0.8,
    text: tokenText(tokens),
    tooltip: limit && limit > 0 ? `${tokens} / ${limit} tokens` : `${tokens} tokens`,
  };
}

function hostOf(url: string): string {
  return parseUrl(url)?.host || url;
}

// The second header row's text.
export function locationText(block: Block): string {
  switch (block.kind) {
    case 'web': return block.url ? hostOf(block.url) : '';
    case 'media': return block.fileName || block.title;
    case 'extension':
    case 'tasks': return block.title;
    case 'code': return block.filePath || block.rootPath || 'no folder';
    case 'debug': return block.program || 'no exe';
    default: return block.cwd || '~';
  }
}
