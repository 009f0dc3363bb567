// The task queue as the pane frame's source of enlistments: which queues a
// terminal pulls from, and the toggles of the enlist popup.

import type { StoreApi } from 'zustand/vanilla';
import type { TaskMembership } from '../../workspace/model/enlist';
import type { TaskQueueState } from './taskQueueStore';

export function queueMembership(store: StoreApi<TaskQueueState>): TaskMembership {
  return {
    inFleet: (id) => store.getState().fleet.includes(id),
    isWorker: (queue, id) => store.getState().panes[queue]?.workers.includes(id) ?? false,
    toggleFleet: (id) => store.getState().toggleFleet(id),
    toggleWorker: (queue, id) => store.getState().toggleWorker(queue, id),
    subscribe: (listener) => store.subscribe((s, prev) => {
      if (s.fleet !== prev.fleet || s.panes !== prev.panes) listener();
    }),
  };
}
