// The palette of the running program: its items built from the program's
// stores, and their actions done through them.

import { useMemo } from 'react';
import { invoke } from '../../ipc';
import { useSlice } from '../../state/hooks';
import { defaultDistribution } from '../../state/model/settingsStore';
import { activePane } from '../../base/model/uiFlags';
import { bookmarkStore, libraryStore, settingsStore, workspaceStore } from '../../state/stores';
import { useWorkspaceEnv } from '../../workspace/components/workspaceContext';
import { activeOf } from '../../workspace/model/workspaceStore';
import { commandCenter } from '../model/commandCenter';
import { agentSwitchLine, paletteItems, type PaletteActions, type PaletteContext } from '../model/paletteItems';
import { CommandPalette } from './CommandPalette';

const write = (id: string, data: string) => void invoke('pty_write', { id, data }).catch(() => {});

export const programActions: PaletteActions = {
  setActivePane: (blockId) => workspaceStore.getState().requestFocus(blockId),
  addPane(record) {
    const id = workspaceStore.getState().addRootBlock(record);
    activePane.getState().setActive(id);
  },
  newWorkspace(name, record) {
    workspaceStore.getState().createWorkspace(name);
    workspaceStore.getState().addRootBlock(record);
  },
  openBookmarkManager: () => bookmarkStore.getState().openManager(),
  openProject: (bookmark) => void workspaceStore.getState().openBookmarkAsProject(bookmark),
  switchAgent(block, agentId) {
    workspaceStore.getState().updateBlock(block.id, { agent: agentId });
    const line = agentSwitchLine(block, agentId);
    if (line && block.ptyId) write(block.ptyId, line);
  },
  toggleCommandCenter: () => commandCenter.getState().toggle(),
  snapshot: (id) => workspaceStore.getState().snapshotWorkspace(id),
  openLibrary: () => libraryStore.getState().openLibrary(),
};

export default function ProgramPalette({ onClose }: { onClose(): void }) {
  const env = useWorkspaceEnv();
  const workspace = useSlice(workspaceStore, (s) => activeOf(s));
  const activeBlockId = useSlice(activePane, (s) => s.activeBlockId);
  const bookmarks = useSlice(bookmarkStore, (s) => s.bookmarks);
  const defaultDistro = useSlice(settingsStore, (s) => defaultDistribution(s, env.distros?.() ?? []));
  const context = useMemo<PaletteContext>(() => ({
    workspace, activeBlockId, bookmarks, defaultDistro, actions: programActions,
  }), [workspace, activeBlockId, bookmarks, defaultDistro]);
  const items = useMemo(() => paletteItems(context), [context]);
  return <CommandPalette context={context} items={items} write={write} onClose={onClose} />;
}
