// The command center of the running program, over its stores.

import { useCallback } from 'react';
import { useSlice } from '../../state/hooks';
import { workspaceStore } from '../../state/stores';
import { paneStatus } from '../../workspace/model/paneStatusStore';
import { commandCenter } from '../model/commandCenter';
import { CommandCenter } from './CommandCenter';

const now = () => Date.now();

export default function ProgramCommandCenter() {
  const workspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const exit = useCallback(() => commandCenter.getState().disable(), []);
  const jump = useCallback((blockId: string) => {
    commandCenter.getState().disable();
    workspaceStore.getState().requestFocus(blockId);
  }, []);
  return <CommandCenter workspaces={workspaces} status={paneStatus} now={now} onJump={jump} onExit={exit} />;
}
