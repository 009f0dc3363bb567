// What the tab strip's buttons, menu and close prompts do, against the
// workspace store and the library. A save that did not reach storage is
// never reported as saved, and the workspace it was meant to keep is not
// closed: it stays open with an error notification. Every close asks first
// when a pane of the workspaces it closes has unsaved edits; a "no" closes
// nothing.

import type { StoreApi } from 'zustand/vanilla';
import type { LibraryState } from '../../library/model/library';
import type { WorkspaceState } from '../../workspace/model/workspaceStore';
import type { MayCloseWorkspaces } from '../../workspace/model/paneRegistry';
import {
  closedOthersText, closeOthersPlan, closeTabPlan, nextWorkspaceName, saveFailedToast, savedToast, saveWorkspaceTo, type ToastText,
} from './tabs';

export interface TabActionDeps {
  workspaces: StoreApi<WorkspaceState>;
  library: StoreApi<LibraryState>;
  toast(text: ToastText): void;
  // Whether the panes of these workspaces may go (none has unsaved edits the user keeps).
  mayCloseWorkspaces: MayCloseWorkspaces;
}

export type CloseRequest = { prompt: false } | { prompt: true; unsaved: number };

export function createTabActions({ workspaces, library, toast, mayCloseWorkspaces }: TabActionDeps) {
  const find = (id: string) => workspaces.getState().workspaces.find((w) => w.id === id);
  const others = (keepId: string) => workspaces.getState().workspaces.filter((w) => w.id !== keepId);
  const mayClose = (id: string) => {
    const ws = find(id);
    return !ws || mayCloseWorkspaces([ws]);
  };
  const saveOne = (id: string, name?: string) => {
    const ws = find(id);
    return ws ? saveWorkspaceTo(library.getState(), ws, name) : null;
  };

  return {
    newWorkspace(): string {
      const state = workspaces.getState();
      return state.createWorkspace(nextWorkspaceName(state.workspaces));
    },

    // The tab's save button.
    save(id: string): void {
      const ws = find(id);
      const outcome = saveOne(id);
      if (ws && outcome) toast(savedToast(outcome, ws.name));
    },

    requestClose(id: string): CloseRequest {
      const ws = find(id);
      if (!ws) return { prompt: false };
      if (closeTabPlan(ws, library.getState().saved) === 'delete') {
        if (mayClose(id)) workspaces.getState().deleteWorkspace(id);
        return { prompt: false };
      }
      return { prompt: true, unsaved: 1 };
    },

    saveAndClose(id: string, typedName: string): void {
      const name = typedName.trim();
      if (!name || !mayClose(id)) return;
      const outcome = saveOne(id, name);
      if (!outcome) return;
      if (!outcome.stored) return toast(saveFailedToast(name, outcome.reason));
      toast({ message: `Saved & closed "${name}"`, kind: 'info' });
      workspaces.getState().deleteWorkspace(id);
    },

    closeWithoutSaving(id: string): void {
      if (mayClose(id)) workspaces.getState().deleteWorkspace(id);
    },

    requestCloseOthers(keepId: string): CloseRequest {
      const plan = closeOthersPlan(keepId, workspaces.getState().workspaces, library.getState().saved);
      if (plan.kind === 'nothing') return { prompt: false };
      if (plan.kind === 'prompt') return { prompt: true, unsaved: plan.unsaved };
      if (!mayCloseWorkspaces(others(keepId))) return { prompt: false };
      const state = workspaces.getState();
      state.setActiveWorkspace(keepId);
      for (const id of plan.ids) state.deleteWorkspace(id);
      toast({ message: closedOthersText(plan.ids.length), kind: 'info' });
      return { prompt: false };
    },

    saveAllAndClose(keepId: string): void {
      if (!mayCloseWorkspaces(others(keepId))) return;
      const state = workspaces.getState();
      state.setActiveWorkspace(keepId);
      const failed: string[] = [];
      let reason = '';
      for (const ws of state.workspaces.filter((w) => w.id !== keepId)) {
        if (ws.root) {
          const outcome = saveWorkspaceTo(library.getState(), ws);
          if (!outcome.stored) {
            failed.push(ws.name);
            reason = outcome.reason;
            continue;
          }
        }
        workspaces.getState().deleteWorkspace(ws.id);
      }
      if (failed.length > 0) toast(saveFailedToast(failed.join('", "'), reason));
    },

    closeOthersWithoutSaving(keepId: string): void {
      if (!mayCloseWorkspaces(others(keepId))) return;
      const state = workspaces.getState();
      state.setActiveWorkspace(keepId);
      for (const ws of state.workspaces.filter((w) => w.id !== keepId)) workspaces.getState().deleteWorkspace(ws.id);
    },
  };
}

export type TabActions = ReturnType<typeof createTabActions>;
