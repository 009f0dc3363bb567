// The bookmark dialog's fields and the record they save, and the quick
// bookmark of the pane header's popup (which falls back to the full dialog
// when the pane's folder is not known).

import { LOCAL_SHELL_KIND } from '../../workspace/model/localShells';
import { agentBypassFlag, agentCommand, hasAgent } from '../../base/model/agentClis';
import type { Block } from '../../workspace/model/types';
import type { BookmarkKind, NewBookmark } from './bookmarks';

export interface BookmarkFields {
  name: string;
  kind: BookmarkKind;
  shell: string;
  distro: string;
  cwd: string;
  agent: string;
  dangerous: boolean;
  color?: string;
}

export type BookmarkSeed = Partial<Omit<BookmarkFields, 'kind'>> & { kind?: BookmarkKind };

export function dialogFields(seed: BookmarkSeed, defaultDistro: string): BookmarkFields {
  const kind = seed.kind ?? 'windows';
  const fields: BookmarkFields = {
    name: seed.name ?? '',
    kind,
    shell: seed.shell ?? (kind === 'wsl' ? 'bash' : LOCAL_SHELL_KIND),
    distro: seed.distro ?? defaultDistro,
    cwd: seed.cwd ?? '',
    agent: seed.agent ?? 'none',
    dangerous: seed.dangerous ?? false,
  };
  if (seed.color) fields.color = seed.color;
  return fields;
}

export const dialogReady = (f: BookmarkFields): boolean => f.name.trim() !== '' && f.cwd.trim() !== '';

export function bookmarkFromFields(f: BookmarkFields): NewBookmark {
  const wsl = f.kind === 'wsl';
  const record: NewBookmark = {
    name: f.name.trim(),
    kind: f.kind,
    shell: wsl ? 'bash' : f.shell,
    cwd: f.cwd.trim(),
    agent: f.agent,
    dangerous: hasAgent(f.agent) ? f.dangerous : false,
  };
  if (wsl) record.distro = f.distro;
  if (f.color) record.color = f.color;
  return record;
}

export function agentLine(agent: string): string {
  return hasAgent(agent) ? `Opens a terminal here and runs “${agentCommand(agent)}”.` : 'Opens a plain shell at this path.';
}

// The command with its bypass flag while dangerous mode is on.
export function dangerousLine(agent: string, on: boolean): string {
  const command = agentCommand(agent);
  if (!on) return command;
  const flag = agentBypassFlag(agent);
  return flag ? `${command} ${flag}` : `${command} no bypass flag known for this agent`;
}

export interface QuickEdits { name: string; agent: string; dangerous: boolean; color?: string }

export type QuickResult =
  | { kind: 'add'; bookmark: NewBookmark; color?: string }
  | { kind: 'dialog'; seed: BookmarkSeed }
  | { kind: 'none' };

export function quickBookmark(block: Block, edits: QuickEdits): QuickResult {
  const name = edits.name.trim();
  if (!name) return { kind: 'none' };
  const wsl = block.shell === 'wsl';
  if (!block.cwd) {
    // The popup's edits are dropped: the dialog starts from the pane itself.
    const seed: BookmarkSeed = {
      name: block.title, kind: wsl ? 'wsl' : 'windows', shell: wsl ? 'bash' : block.shell, cwd: '',
      agent: block.agent ?? 'none', dangerous: block.dangerous ?? false,
    };
    if (block.distro) seed.distro = block.distro;
    if (block.color) seed.color = block.color;
    return { kind: 'dialog', seed };
  }
  const bookmark: NewBookmark = {
    name,
    kind: wsl ? 'wsl' : 'windows',
    shell: wsl ? 'bash' : (block.shell ?? 'pwsh'),
    cwd: block.cwd,
    agent: edits.agent,
    dangerous: hasAgent(edits.agent) ? edits.dangerous : false,
  };
  if (block.distro) bookmark.distro = block.distro;
  if (edits.color) bookmark.color = edits.color;
  return edits.color ? { kind: 'add', bookmark, color: edits.color } : { kind: 'add', bookmark };
}
