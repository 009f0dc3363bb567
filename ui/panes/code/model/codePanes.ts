// The code panes' page state, made once by the page's root: their sessions
// (tabs, editor models, unsaved edits, by block id) and where each file's
// editor was scrolled to, so a tab switch or a remount shows it where the
// user left it. Both hold the editor's own objects; this side needs of a
// model only what `VersionedModel` names, and keeps view states as given.

import type { StoreApi } from 'zustand/vanilla';
import type { WorkspaceState } from '../../../workspace/model/workspaceStore';
import { createCodeSessions, type CodeSessions, type VersionedModel } from './codeSessions';
import { nameOfPath } from './paths';

export interface CodePanes<M extends VersionedModel = VersionedModel, V = unknown> {
  sessions: CodeSessions<M>;
  viewStates: Map<string, V | null>;
  // Started by the first code pane: a block that left the workspaces takes
  // its session and view states with it.
  disposeSessionsOfLeftBlocks(workspaces: StoreApi<WorkspaceState>): void;
}

export const viewKey = (blockId: string, path: string) => `${blockId}\n${path}`;

export function createCodePanes(): CodePanes {
  const sessions = createCodeSessions();
  const viewStates = new Map<string, unknown>();
  const watched = new WeakSet<StoreApi<WorkspaceState>>();
  return {
    sessions,
    viewStates,
    disposeSessionsOfLeftBlocks(workspaces) {
      if (watched.has(workspaces)) return;
      watched.add(workspaces);
      workspaces.subscribe((s) => {
        const live = new Set(s.workspaces.flatMap((ws) => Object.keys(ws.blocks)));
        for (const id of sessions.blockIds()) {
          if (live.has(id)) continue;
          sessions.dispose(id);
          for (const key of [...viewStates.keys()]) if (key.startsWith(`${id}\n`)) viewStates.delete(key);
        }
      });
    },
  };
}

export function unsavedQuestion(paths: readonly string[]): string {
  const names = paths.map(nameOfPath);
  const list = names.length <= 3 ? names.join(', ') : `${names.slice(0, 3).join(', ')} and ${names.length - 3} more`;
  return `Unsaved changes in ${list} will be lost. Close anyway?`;
}

// The question before panes with unsaved edits leave, alone or with their
// workspace: false when the user keeps them.
export const unsavedLeaveGuard = (sessions: CodeSessions, confirm: (question: string) => boolean) =>
  (blockIds: readonly string[]): boolean => {
    const unsaved = blockIds.flatMap((id) => sessions.sessionOf(id).unsaved);
    return unsaved.length === 0 || confirm(unsavedQuestion(unsaved));
  };
