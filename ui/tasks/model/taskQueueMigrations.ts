// The stored task queue of an older version, and the load-time repair.

import type { StoredState } from '../../base/model/persisted';
import {
  DEFAULT_TASK_SETTINGS, FLEET_SHELLS, MIN_GRACE_MS,
  type Task, type TaskFilter, type TaskQueue, type WorkspaceTaskSettings,
} from './task';

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);
const isString = (v: unknown): v is string => typeof v === 'string';
const isTime = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const STATUSES: readonly unknown[] = ['queued', 'running', 'done', 'failed'];

export function migrateTaskQueue(state: StoredState, version: number): StoredState {
  if (version < 2) return { panes: {}, settings: {}, fleet: [], fleetPolicy: 'most-idle', fleetDispatch: true };
  return {
    ...state,
    fleet: Array.isArray(state.fleet) ? state.fleet : [],
    fleetPolicy: state.fleetPolicy ?? 'most-idle',
    fleetDispatch: state.fleetDispatch ?? true,
  };
}

function repairFilter(v: unknown): TaskFilter | undefined {
  if (!isRecord(v)) return undefined;
  const filter: TaskFilter = {};
  if (isString(v.agent) && v.agent) filter.agent = v.agent;
  if ((FLEET_SHELLS as readonly unknown[]).includes(v.shell)) filter.shell = v.shell as TaskFilter['shell'];
  return filter.agent || filter.shell ? filter : undefined;
}

// A task without its id, text or status is dropped; a bad optional member
// is left out, and the members stay in their stored order. A task that was
// running when the program closed runs again.
const TASK_MEMBERS: Record<string, (v: unknown) => boolean> = {
  id: isString, text: isString, status: (v) => STATUSES.includes(v), createdAt: isTime,
  claimedBy: isString, startedAt: isTime, finishedAt: isTime, returned: isString, filter: (v) => repairFilter(v) !== undefined,
};

function repairTask(v: unknown): Task | null {
  if (!isRecord(v) || !isString(v.id) || !isString(v.text) || !STATUSES.includes(v.status)) return null;
  const task: Record<string, unknown> = {};
  for (const [k, member] of Object.entries(v)) {
    if (!TASK_MEMBERS[k]?.(member)) continue;
    task[k] = k === 'filter' ? repairFilter(member) : member;
  }
  task.createdAt ??= 0;
  if (task.status === 'running') {
    const { claimedBy: _c, startedAt: _s, ...rest } = task;
    return { ...rest, status: 'queued' } as unknown as Task;
  }
  return task as unknown as Task;
}

const strings = (v: unknown): string[] => (Array.isArray(v) ? v.filter(isString) : []);

function repairQueue(v: unknown): TaskQueue {
  const q = v as Record<string, unknown>;
  const tasks = Array.isArray(q.tasks) ? q.tasks.map(repairTask).filter((t): t is Task => t !== null) : [];
  return { tasks, workers: strings(q.workers), autoDispatch: typeof q.autoDispatch === 'boolean' ? q.autoDispatch : true };
}

function repairSettings(v: unknown): WorkspaceTaskSettings {
  const s = v as Record<string, unknown>;
  return {
    graceMs: isTime(s.graceMs) ? Math.max(MIN_GRACE_MS, s.graceMs) : DEFAULT_TASK_SETTINGS.graceMs,
    submitOnSend: typeof s.submitOnSend === 'boolean' ? s.submitOnSend : DEFAULT_TASK_SETTINGS.submitOnSend,
  };
}

// A member that is not a record is dropped: its reader gives the default.
function mapRecords<T>(v: unknown, each: (member: unknown) => T): Record<string, T> {
  const out: Record<string, T> = {};
  if (isRecord(v)) for (const [k, member] of Object.entries(v)) if (isRecord(member)) out[k] = each(member);
  return out;
}

// Every member of a stored queue is mended to its type, whatever the version.
export function repairTaskQueue<S extends object>(loaded: S): S {
  const state = loaded as StoredState;
  return {
    ...loaded,
    panes: mapRecords(state.panes, repairQueue),
    settings: mapRecords(state.settings, repairSettings),
    fleet: strings(state.fleet),
    fleetPolicy: state.fleetPolicy === 'fifo' ? 'fifo' : 'most-idle',
    fleetDispatch: typeof state.fleetDispatch === 'boolean' ? state.fleetDispatch : true,
  };
}
