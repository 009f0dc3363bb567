// The palette of the running program: its items built from the program's
// stores, and their actions done through them.

import { localShells } from '../../workspace/model/localShells';
import { useMemo } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { defaultDistribution } from '../../settings/model/settingsStore';
import type { ProgramStores } from '../../state/stores';
import { useProgram } from '../../state/programContext';
import { fleetMembers } from '../../tasks/model/fleetMembers';
import { useWorkspaceEnv } from '../../workspace/components/workspaceContext';
import { activeOf } from '../../workspace/model/workspaceStore';
import { pasteClipboardImageToPicker } from '../../capture/captureCommands';
import { agentSwitchLine, paletteItems, type PaletteActions, type PaletteContext } from '../model/paletteItems';
import { CommandPalette } from './CommandPalette';
import { FleetMode } from './FleetMode';

const writerOf = ({ typing }: ProgramStores) => (id: string, data: string) => void typing.typeIntoSession(id, data).catch(() => {});

export const programActionsOf = (program: ProgramStores): PaletteActions => {
  const { workspaceStore, bookmarkStore, libraryStore, vrStore, commandCenter, activePane, captureStore, pushToast } = program;
  const write = writerOf(program);
  return {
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
    pasteImage: () => void pasteClipboardImageToPicker(captureStore, pushToast),
    toggleCommandCenter: () => commandCenter.getState().toggle(),
    toggleVr: () => vrStore.getState().toggle(),
    snapshot: (id) => workspaceStore.getState().snapshotWorkspace(id),
    openLibrary: () => libraryStore.getState().openLibrary(),
    // The first fleet pane of any workspace, else a new one here.
    openFleetPane() {
      const { workspaces } = workspaceStore.getState();
      const existing = workspaces.flatMap((w) => Object.values(w.blocks)).find((b) => b.kind === 'tasks' && b.fleet);
      if (existing) return workspaceStore.getState().requestFocus(existing.id);
      const id = workspaceStore.getState().addRootBlock({ kind: 'tasks', title: 'fleet', fleet: true });
      activePane.getState().setActive(id);
    },
  };
};

export default function ProgramPalette({ onClose }: { onClose(): void }) {
  const program = useProgram();
  const { workspaceStore, bookmarkStore, settingsStore, taskQueueStore, vrStore, activePane } = program;
  const [programActions, write] = useMemo(() => [programActionsOf(program), writerOf(program)] as const, [program]);
  const env = useWorkspaceEnv();
  const workspace = useSlice(workspaceStore, (s) => activeOf(s));
  const activeBlockId = useSlice(activePane, (s) => s.activeBlockId);
  const bookmarks = useSlice(bookmarkStore, (s) => s.bookmarks);
  const defaultDistro = useSlice(settingsStore, (s) => defaultDistribution(s, env.distros?.() ?? []));
  const allWorkspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const fleet = useSlice(taskQueueStore, (s) => s.fleet);
  const members = fleetMembers(fleet, allWorkspaces).length;
  const vrStatus = useSlice(vrStore, (s) => s.status);
  const vrOn = useSlice(vrStore, (s) => s.enabled);
  const shells = useSlice(localShells, (s) => s);
  const context = useMemo<PaletteContext>(() => ({
    workspace, activeBlockId, bookmarks, defaultDistro, shells, fleetMembers: members, vrStatus, vrOn, actions: programActions,
  }), [workspace, activeBlockId, bookmarks, defaultDistro, shells, members, vrStatus, vrOn, programActions]);
  const items = useMemo(() => paletteItems(context), [context]);
  return (
    <CommandPalette context={context} items={items} write={write} onClose={onClose}
      fleetMode={(back, close) => (
        <FleetMode members={members} back={back} close={close}
          addFleetTask={(text, filter) => taskQueueStore.getState().addFleetTask(text, filter)} />
      )} />
  );
}
