// What the desktop's icons, dock, windows and menus do to the workspaces and
// their windows: open a workspace's window (activating the workspace and
// focusing its first terminal), create one, close one (an empty workspace
// goes with its window), save one to the library.

import type { StoreApi } from 'zustand/vanilla';
import { leaves } from '../../workspace/model/layout';
import type { MayCloseWorkspaces } from '../../workspace/model/paneRegistry';
import { isSessionKind } from '../../workspace/model/blocks';
import { activeOf, type WorkspaceState } from '../../workspace/model/workspaceStore';
import type { Workspace } from '../../workspace/model/types';
import type { DesktopWindowState } from './desktopWindows';
import { createPaneFocuser, type PaneFocusDeps } from './paneFocus';

export interface DesktopActionDeps extends PaneFocusDeps {
  workspaces: StoreApi<WorkspaceState>;
  windows: StoreApi<DesktopWindowState>;
  // Whether the panes of these workspaces may go (none has unsaved edits the user keeps).
  mayCloseWorkspaces: MayCloseWorkspaces;
}

// The first terminal or console pane of the layout, depth first, left to right.
export function firstSessionPane(ws: Workspace | undefined): string | null {
  if (!ws) return null;
  for (const leaf of leaves(ws.root)) if (isSessionKind(ws.blocks[leaf.blockId])) return leaf.blockId;
  return null;
}

export const paneCountText = (n: number): string => `${n} ${n === 1 ? 'pane' : 'panes'}`;

export type DesktopActions = ReturnType<typeof createDesktopActions>;

export function createDesktopActions(deps: DesktopActionDeps) {
  const { workspaces, windows, mayCloseWorkspaces } = deps;
  const find = (id: string) => workspaces.getState().workspaces.find((w) => w.id === id);
  const focusPane = createPaneFocuser(deps);

  function focusWorkspacePane(id: string): void {
    const blockId = firstSessionPane(find(id));
    if (blockId) focusPane(blockId);
  }

  return {
    focusPane,
    // Activates the workspace, opens or raises its window, focuses its pane.
    openWindow(id: string): void {
      if (!find(id)) return;
      workspaces.getState().setActiveWorkspace(id);
      windows.getState().open(id);
      focusWorkspacePane(id);
    },
    // A press on a window raises it and activates its workspace.
    raise(id: string): void {
      windows.getState().focus(id);
      if (workspaces.getState().activeWorkspaceId !== id) workspaces.getState().setActiveWorkspace(id);
    },
    newWorkspace(): string {
      const id = workspaces.getState().createWorkspace();
      workspaces.getState().setActiveWorkspace(id);
      windows.getState().open(id);
      return id;
    },
    // Closes the window; a workspace without panes is deleted with it.
    closeWindow(id: string): void {
      windows.getState().close(id);
      const ws = find(id);
      if (ws && Object.keys(ws.blocks).length === 0) workspaces.getState().deleteWorkspace(id);
    },
    // The menu's "Close workspace": its window and the workspace itself,
    // unless the user keeps a pane's unsaved edits.
    closeWorkspace(id: string): void {
      const ws = find(id);
      if (ws && !mayCloseWorkspaces([ws])) return;
      windows.getState().close(id);
      if (ws) workspaces.getState().deleteWorkspace(id);
    },
    // On entry: when no window is open, the active workspace's opens.
    enter(): void {
      if (Object.keys(windows.getState().windows).length > 0) return;
      const id = activeOf(workspaces.getState()).id;
      windows.getState().open(id);
      focusWorkspacePane(id);
    },
    // Windows whose workspace is gone (closed from elsewhere) go too.
    pruneWindows(): void {
      const ids = new Set(workspaces.getState().workspaces.map((w) => w.id));
      for (const id of Object.keys(windows.getState().windows)) if (!ids.has(id)) windows.getState().close(id);
    },
  };
}
