// How the panel reads a status entry: staged or untracked, its glyph and
// colour, its label, and which paths stay selected after a refresh.

import type { GitStatus, GitStatusEntry } from './gitTypes';

export const isStaged = (e: GitStatusEntry): boolean => e.index !== ' ' && e.index !== '?';
export const isUntracked = (e: GitStatusEntry): boolean => e.index === '?' && e.worktree === '?';

export type GlyphTone = 'amber' | 'green' | 'red' | 'blue' | 'neutral';

const TONES: Record<string, GlyphTone> = { M: 'amber', A: 'green', D: 'red', R: 'blue' };

export function glyphOf(e: GitStatusEntry): { glyph: string; tone: GlyphTone; title: string } {
  const title = `${e.index}${e.worktree}`;
  if (isUntracked(e)) return { glyph: 'U', tone: 'neutral', title };
  const glyph = (e.index === ' ' ? e.worktree : e.index) || '?';
  return { glyph, tone: TONES[glyph] ?? 'neutral', title };
}

export type RowLabel = 'staged' | 'staged+' | 'unstaged';

export function labelOf(e: GitStatusEntry): RowLabel {
  if (!isStaged(e)) return 'unstaged';
  return e.worktree === ' ' ? 'staged' : 'staged+';
}

// The new status's paths that were selected before or are staged now.
export function selectionAfter(status: GitStatus, before: ReadonlySet<string>): Set<string> {
  return new Set(status.files.filter((e) => before.has(e.path) || isStaged(e)).map((e) => e.path));
}
