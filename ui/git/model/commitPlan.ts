// What a commit of the selected rows does. The commit command stages the
// given paths and commits the whole index, so staged rows the user left
// unticked are taken out of the index first; afterwards the ones whose
// staged content equals the work tree are staged again exactly as before.
// A row that also has work-tree changes cannot be put back as it was (git
// would stage those changes too), so it stays unstaged and the user is told.

import { isStaged } from './changeRows';
import type { GitStatus } from './gitTypes';

export type CommitPlan =
  | { ok: false; error: string }
  | { ok: true; files: string[]; unstage: string[]; restage: string[]; leftUnstaged: string[] };

export const NO_MESSAGE = 'Enter a commit message first.';
export const NO_FILES = 'No files selected to commit.';

export function planCommit(message: string, status: GitStatus | null, selected: ReadonlySet<string>): CommitPlan {
  if (message.trim() === '') return { ok: false, error: NO_MESSAGE };
  const entries = status?.files ?? [];
  const files = entries.filter((e) => selected.has(e.path)).map((e) => e.path);
  if (files.length === 0) return { ok: false, error: NO_FILES };
  const unstage: string[] = [];
  const restage: string[] = [];
  const leftUnstaged: string[] = [];
  for (const e of entries) {
    if (selected.has(e.path) || !isStaged(e)) continue;
    // Both sides of a rename leave the index, or its deletion half would
    // still be committed.
    const paths = e.from !== undefined ? [e.from, e.path] : [e.path];
    unstage.push(...paths);
    if (e.worktree === ' ') restage.push(...paths);
    else leftUnstaged.push(e.path);
  }
  return { ok: true, files, unstage, restage, leftUnstaged };
}

export const leftUnstagedText = (paths: string[]): string =>
  `Not in the commit and now unstaged (they had further changes): ${paths.join(', ')}`;

// The first line of a command's output after its label, or the label alone.
export function outcomeText(label: string, output: unknown): string {
  const first = typeof output === 'string' ? output.split('\n')[0]!.trimEnd() : '';
  return first ? `${label}: ${first}` : label;
}
