// A task is a line of text for an agent CLI in a terminal; queues hold them
// in order together with the terminals that pull from them.

export type TaskStatus = 'queued' | 'running' | 'done' | 'failed';

export const FLEET_SHELLS = ['wsl', 'pwsh', 'cmd'] as const;
export type FleetShell = (typeof FLEET_SHELLS)[number];

// What a fleet task requires of the member that takes it.
export interface TaskFilter {
  agent?: string;
  shell?: FleetShell;
}

export interface Task {
  id: string;
  text: string;
  status: TaskStatus;
  createdAt: number;
  claimedBy?: string;
  startedAt?: number;
  finishedAt?: number;
  filter?: TaskFilter;
  // Why the task came back to the queue from the worker that held it (its
  // session ended, or would not take the text); cleared when it is taken again.
  returned?: string;
}

export interface TaskQueue {
  tasks: Task[];
  workers: string[];
  autoDispatch: boolean;
}

export interface WorkspaceTaskSettings {
  graceMs: number;
  submitOnSend: boolean;
}

export type FleetPolicy = 'most-idle' | 'fifo';

export interface DispatchEvent {
  workerId: string;
  taskId: string;
  at: number;
}

// The queue id of the one global queue; every other queue id is the block
// id of a workspace's task pane.
export const FLEET_QUEUE = '__fleet__';

export const DEFAULT_GRACE_MS = 3500;
export const MIN_GRACE_MS = 500;
export const DEFAULT_TASK_SETTINGS: WorkspaceTaskSettings = { graceMs: DEFAULT_GRACE_MS, submitOnSend: true };
export const MAX_DISPATCH_EVENTS = 32;

export const emptyQueue = (): TaskQueue => ({ tasks: [], workers: [], autoDispatch: true });

export const isFinished = (task: Task): boolean => task.status === 'done' || task.status === 'failed';

export function filterMatches(filter: TaskFilter | undefined, member: { agent?: string; shell?: string }): boolean {
  if (!filter) return true;
  if (filter.agent && filter.agent !== member.agent) return false;
  if (filter.shell && filter.shell !== member.shell) return false;
  return true;
}

export interface QueueCounts { queued: number; running: number; done: number; failed: number }

export function queueCounts(tasks: readonly Task[]): QueueCounts {
  const counts: QueueCounts = { queued: 0, running: 0, done: 0, failed: 0 };
  for (const t of tasks) counts[t.status] += 1;
  return counts;
}
