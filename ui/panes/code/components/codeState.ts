// The code panes' sessions for the running program: one set for the page,
// emptied for a block when it leaves every workspace, and the question
// before a pane with unsaved edits is closed or swapped away, alone or with
// its workspace.

import type { StoreApi } from 'zustand/vanilla';
import type { WorkspaceState } from '../../../workspace/model/workspaceStore';
import { addLeaveGuard } from '../../../workspace/model/paneRegistry';
import { createCodeSessions } from '../model/codeSessions';
import { nameOfPath } from '../model/paths';
import type { monaco } from '../../monaco/monacoSetup';

export const codeSessions = createCodeSessions<monaco.editor.ITextModel>();

// Where each file's editor was scrolled to, so a tab switch or a remount
// shows it where the user left it.
export const viewStates = new Map<string, monaco.editor.ICodeEditorViewState | null>();
export const viewKey = (blockId: string, path: string) => `${blockId}\n${path}`;

const watched = new WeakSet<StoreApi<WorkspaceState>>();

// The first code pane starts the watch: a block that left the workspaces
// takes its sessions and view states with it.
export function disposeSessionsOfLeftBlocks(workspaces: StoreApi<WorkspaceState>): void {
  if (watched.has(workspaces)) return;
  watched.add(workspaces);
  workspaces.subscribe((s) => {
    const live = new Set(s.workspaces.flatMap((ws) => Object.keys(ws.blocks)));
    for (const id of codeSessions.blockIds()) {
      if (live.has(id)) continue;
      codeSessions.dispose(id);
      for (const key of [...viewStates.keys()]) if (key.startsWith(`${id}\n`)) viewStates.delete(key);
    }
  });
}

export function unsavedQuestion(paths: readonly string[]): string {
  const names = paths.map(nameOfPath);
  const list = names.length <= 3 ? names.join(', ') : `${names.slice(0, 3).join(', ')} and ${names.length - 3} more`;
  return `Unsaved changes in ${list} will be lost. Close anyway?`;
}

addLeaveGuard((blockIds) => {
  const unsaved = blockIds.flatMap((id) => codeSessions.sessionOf(id).unsaved);
  return unsaved.length === 0 || window.confirm(unsavedQuestion(unsaved));
});
