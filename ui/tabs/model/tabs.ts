// The decisions behind the workspace tab strip: the name "+" gives, saving a
// workspace to the library and what to tell the user about it, and what
// closing one tab or all the others does (at once, or after a prompt).

import type { SavedWorkspace, WriteOutcome } from '../../library/model/library';
import { libraryStateOf } from '../../library/model/library';
import { paneCount } from '../../workspace/model/paneAggregates';
import { snapshotText } from '../../workspace/model/snapshot';
import type { Workspace } from '../../workspace/model/types';

export function nextWorkspaceName(workspaces: readonly Pick<Workspace, 'name'>[]): string {
  const names = new Set(workspaces.map((w) => w.name));
  let k = workspaces.length + 1;
  while (names.has(`Workspace ${k}`)) k += 1;
  return `Workspace ${k}`;
}

export interface LibrarySaver {
  save(name: string, data: string, paneCount: number, color?: string): WriteOutcome;
}

export function saveWorkspaceTo(library: LibrarySaver, ws: Workspace, name: string = ws.name, color: string | undefined = ws.color): WriteOutcome {
  return library.save(name, snapshotText(ws), paneCount(ws), color);
}

export interface ToastText { message: string; kind: 'info' | 'success' | 'error' }

export function saveFailedToast(name: string, reason: string): ToastText {
  return { message: `Couldn't save workspace "${name}": ${reason} — it stays open`, kind: 'error' };
}

export function savedToast(outcome: WriteOutcome, name: string): ToastText {
  return outcome.stored ? { message: `Saved workspace "${name}"`, kind: 'success' } : saveFailedToast(name, outcome.reason);
}

const needsPrompt = (ws: Workspace, saved: readonly SavedWorkspace[]) => ws.root !== null && libraryStateOf(ws, saved) !== 'saved';

export type CloseTabPlan = 'delete' | 'prompt';

export function closeTabPlan(ws: Workspace, saved: readonly SavedWorkspace[]): CloseTabPlan {
  return needsPrompt(ws, saved) ? 'prompt' : 'delete';
}

export type CloseOthersPlan =
  | { kind: 'nothing' }
  | { kind: 'close'; ids: string[] }
  | { kind: 'prompt'; ids: string[]; unsaved: number };

export function closeOthersPlan(keepId: string, workspaces: readonly Workspace[], saved: readonly SavedWorkspace[]): CloseOthersPlan {
  const others = workspaces.filter((w) => w.id !== keepId);
  if (others.length === 0) return { kind: 'nothing' };
  const ids = others.map((w) => w.id);
  const unsaved = others.filter((w) => needsPrompt(w, saved)).length;
  return unsaved === 0 ? { kind: 'close', ids } : { kind: 'prompt', ids, unsaved };
}

const s = (n: number) => (n === 1 ? '' : 's');

export const closedOthersText = (n: number): string => `Closed ${n} other workspace${s(n)}`;

export const singlePromptText = (panes: number): string =>
  `Save this workspace to your library before closing? It has ${panes} pane${s(panes)}.`;

export const bulkPromptText = (n: number): string => (n === 1
  ? '1 other workspace has unsaved changes. Save it to your library before closing?'
  : `${n} other workspaces have unsaved changes. Save them to your library before closing?`);

export const awaitingTooltip = (n: number): string => `${n} pane${s(n)} awaiting input`;
