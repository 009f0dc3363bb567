// Making a block from a creation record: each kind keeps only its own fields
// (a creation record from a launcher may carry more), and a workspace opened
// on a project fills in the project's folder, agent and permission choice.

import type { Block, BlockCreation, BlockFields, BlockKind, ProjectInfo } from './types';
import { LOCAL_SHELL_KIND, shellProgram } from './localShells';

const KIND_FIELDS: Record<BlockKind, (keyof BlockFields)[]> = {
  terminal: ['shell', 'shellLabel', 'distro', 'cwd', 'agent', 'dangerous', 'color', 'runProgram', 'env', 'provider'],
  console: ['shell', 'shellLabel', 'distro', 'cwd', 'agent', 'dangerous', 'env', 'provider'],
  web: ['url'],
  media: ['src'],
  extension: ['extId'],
  tasks: ['fleet'],
  code: ['rootPath', 'filePath'],
  debug: ['program', 'cwd'],
};

export function withProjectDefaults(record: BlockCreation, project: ProjectInfo | undefined): BlockCreation {
  if (!project) return record;
  if (record.kind === 'terminal' || record.kind === 'console') {
    return {
      ...record,
      cwd: record.cwd ?? project.root,
      agent: record.agent ?? project.agent,
      dangerous: record.dangerous ?? project.dangerous,
    };
  }
  if (record.kind === 'code') return { ...record, rootPath: record.rootPath ?? project.root };
  return record;
}

export function makeBlock(id: string, record: BlockCreation, project?: ProjectInfo): Block {
  const source = withProjectDefaults(record, project);
  const block: Block = { id, kind: source.kind, title: source.title ?? '' };
  const target = block as unknown as Record<string, unknown>;
  for (const field of KIND_FIELDS[source.kind] ?? []) {
    const value = source[field];
    if (value !== undefined) target[field] = value;
  }
  if (source.kind === 'console') {
    block.shell = source.shell ?? LOCAL_SHELL_KIND;
    block.shellLabel = source.shellLabel ?? shellProgram(block.shell);
  }
  return block;
}

export const isSessionKind = (block: Block | undefined): boolean =>
  block?.kind === 'terminal' || block?.kind === 'console';
