// Renders the workspace area against a real workspace store in jsdom, for
// component tests: one workspace whose tree and blocks the test gives,
// the env context the frames read (with what the test adds), the program's
// other stores, and helpers to find panes.

import { render } from '@testing-library/react';
import { createBookmarkStore } from '../bookmarks/model/bookmarks';
import { memoryStorage } from '../base/model/storage';
import { createWallpaperStore } from '../theme/model/wallpaper';
import { WorkspaceArea } from '../workspace/components/WorkspaceArea';
import { WorkspaceEnvContext, type WorkspaceEnv } from '../workspace/components/workspaceContext';
import { useSlice } from '../base/components/useSlice';
import { activeOf, createWorkspaceStore } from '../workspace/model/workspaceStore';
import type { Block, LayoutNode, Workspace } from '../workspace/model/types';
import type { ProgramStores } from '../state/stores';
import { testProgram, WithProgram } from './testProgram';

export const leaf = (blockId: string, nodeId = `n-${blockId}`): LayoutNode => ({ type: 'leaf', nodeId, blockId });
export const split = (direction: 'horizontal' | 'vertical', children: LayoutNode[], nodeId = `s-${children.map((c) => c.nodeId).join('-')}`): LayoutNode =>
  ({ type: 'split', nodeId, direction, sizes: children.map(() => 100 / children.length), children });

export function workspaceHarness(root: LayoutNode | null, blocks: Record<string, Block>,
  more: { env?: Partial<WorkspaceEnv>; program?: Partial<ProgramStores> } = {}) {
  let n = 0;
  const stopped: string[] = [];
  const ws: Workspace = { id: 'w1', name: 'One', root, blocks, maximizedNodeId: null };
  const store = createWorkspaceStore(
    { newId: () => `new${++n}`, now: () => 0, stopPane: (b) => void stopped.push(b.id), usageEvent: () => {}, clearAllStatus: () => {} },
    { workspaces: [ws], activeWorkspaceId: 'w1', lastSpawned: null, pendingFocus: null },
  );
  const bookmarks = createBookmarkStore(() => `bm${++n}`, { storage: memoryStorage() });
  const wallpaper = createWallpaperStore({ revokeObjectUrl: () => {} }, { storage: memoryStorage() });
  const program = testProgram({ ...more.program, workspaceStore: store, bookmarkStore: bookmarks, wallpaperStore: wallpaper });
  const env: WorkspaceEnv = {
    workspaces: store, bookmarks, wallpaper, defaultDistro: () => 'Ubuntu', typing: program.typing, ...more.env,
  };
  function Area() {
    const workspaces = useSlice(store, (s) => s.workspaces);
    const activeId = useSlice(store, (s) => activeOf(s).id);
    return <WorkspaceArea workspaces={workspaces} activeId={activeId} />;
  }
  const view = render(
    <WithProgram program={program}><WorkspaceEnvContext.Provider value={env}><Area /></WorkspaceEnvContext.Provider></WithProgram>,
  );
  const pane = (blockId: string) => document.querySelector<HTMLElement>(`[data-block-id="${blockId}"]`);
  const active = () => activeOf(store.getState());
  return { store, bookmarks, wallpaper, program, view, pane, active, stopped };
}
