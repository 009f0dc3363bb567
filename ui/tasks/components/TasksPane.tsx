// The body of a "tasks" pane: the fleet view when the block is the fleet
// pane, else the queue of this pane.

import { useState, type ComponentType } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { useWorkspaceEnv } from '../../workspace/components/workspaceContext';
import type { PaneBodyProps } from '../../workspace/components/paneSlots';
import { workspaceOfBlock } from '../../workspace/model/workspaceStore';
import type { TaskQueueState } from '../model/taskQueueStore';
import { FleetView } from './FleetView';
import { QueueView } from './QueueView';
import { useProgram } from '../../state/programContext';
import './tasks.css';

export function tasksPaneFor(store: StoreApi<TaskQueueState>): ComponentType<PaneBodyProps> {
  return function TasksPane({ block }: PaneBodyProps) {
    const env = useWorkspaceEnv();
    const workspace = useSlice(env.workspaces, (s) => workspaceOfBlock(s.workspaces, block.id));
    if (block.fleet) return <FleetView store={store} workspaces={env.workspaces} />;
    return <QueueView block={block} workspace={workspace} store={store} />;
  };
}

// The program's task panes, on the program's task queue.
export function ProgramTasksPane(props: PaneBodyProps) {
  const { taskQueueStore } = useProgram();
  const [Pane] = useState(() => tasksPaneFor(taskQueueStore));
  return <Pane {...props} />;
}
