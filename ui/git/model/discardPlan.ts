// What a discard of one row does, so the row comes back as it is in the
// last commit. Restoring from the index alone would leave a staged change
// where it is, so staged paths leave the index first. A file that the last
// commit does not have (added, or the new name of a rename or copy) is not
// deleted: it is kept as an untracked file and the user is told.

import { isStaged, isUntracked } from './changeRows';
import type { GitStatusEntry } from './gitTypes';

export interface DiscardPlan {
  unstage: string[];
  tracked: string[];
  untracked: string[];
  // Paths kept on disk as untracked files.
  kept: string[];
}

const NEW_IN_INDEX = new Set(['A', 'R', 'C']);

export function planDiscard(e: GitStatusEntry): DiscardPlan {
  if (isUntracked(e)) return { unstage: [], tracked: [], untracked: [e.path], kept: [] };
  if (!isStaged(e)) return { unstage: [], tracked: [e.path], untracked: [], kept: [] };
  if (!NEW_IN_INDEX.has(e.index)) return { unstage: [e.path], tracked: [e.path], untracked: [], kept: [] };
  // A rename's old name comes back; a copy's source was never changed.
  const restored = e.index === 'R' && e.from !== undefined ? [e.from] : [];
  return { unstage: [...restored, e.path], tracked: restored, untracked: [], kept: [e.path] };
}

export function discardedText(path: string, plan: DiscardPlan): string {
  if (plan.kept.length === 0) return `Discarded ${path}`;
  const restored = plan.tracked.length > 0 ? `restored ${plan.tracked.join(', ')}; ` : '';
  return `Unstaged ${path}: ${restored}${plan.kept.join(', ')} is not in the last commit and stays as an untracked file`;
}
