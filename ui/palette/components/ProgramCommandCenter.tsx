// The command center of the running program, over its stores.

import { useCallback } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { CommandCenter } from './CommandCenter';
import { DispatchToggle, DispatchTower, FailedChips, failedTasks, queuedCount, runningTaskText } from './FleetTower';

const now = () => Date.now();

export default function ProgramCommandCenter() {
  const { taskQueueStore, workspaceStore, paneStatus, commandCenter, flags } = useProgram();
  const workspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const exit = useCallback(() => commandCenter.getState().disable(), [commandCenter]);
  const jump = useCallback((blockId: string) => {
    commandCenter.getState().disable();
    workspaceStore.getState().requestFocus(blockId);
  }, [commandCenter, workspaceStore]);
  const queues = useSlice(taskQueueStore, (s) => s.panes);
  const taskTextOf = useCallback((blockId: string) => runningTaskText(queues, blockId), [queues]);
  const dispatchEvents = useSlice(taskQueueStore, (s) => s.dispatchEvents);
  return (
    <CommandCenter workspaces={workspaces} status={paneStatus} flags={flags} now={now} onJump={jump} onExit={exit}
      queuedCount={queuedCount(queues)} taskTextOf={taskTextOf} failedCount={failedTasks(queues).length}
      headerExtra={<DispatchToggle store={taskQueueStore} />}
      tower={<DispatchTower store={taskQueueStore} workspaces={workspaces} onJump={jump} />}
      attentionExtra={<FailedChips store={taskQueueStore} />} dispatchEvents={dispatchEvents} />
  );
}
