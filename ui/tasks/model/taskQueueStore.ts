// The task queues: one per workspace task pane plus the fleet, the
// per-workspace dispatch settings and the fleet's members and policy.
// Persisted under its own key; the list of recent fleet dispatches is kept
// in memory only.

import type { StoreApi } from 'zustand/vanilla';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { migrateTaskQueue, repairTaskQueue } from './taskQueueMigrations';
import { createPersistedStore, type PersistDeps, type PersistedStore } from '../../base/model/persisted';
import type { IdSource } from '../../base/model/ids';
import {
  DEFAULT_TASK_SETTINGS, emptyQueue, filterMatches, FLEET_QUEUE, isFinished, MAX_DISPATCH_EVENTS, MIN_GRACE_MS,
  type DispatchEvent, type FleetPolicy, type Task, type TaskFilter, type TaskQueue, type WorkspaceTaskSettings,
} from './task';

export interface TaskQueueData {
  panes: Record<string, TaskQueue>;
  settings: Record<string, WorkspaceTaskSettings>;
  fleet: string[];
  fleetPolicy: FleetPolicy;
  fleetDispatch: boolean;
  dispatchEvents: DispatchEvent[];
}

export interface MemberCapabilities { agent?: string; shell?: string }

export interface TaskQueueState extends TaskQueueData {
  addTask(queue: string, text: string): void;
  addMany(queue: string, text: string): void;
  updateTask(queue: string, id: string, partial: Partial<Omit<Task, 'id'>>): void;
  removeTask(queue: string, id: string): void;
  moveTask(queue: string, id: string, delta: number): void;
  clearDone(queue: string): void;
  requeue(queue: string, id: string): void;
  // The worker cannot work any more (its session ended, or would not take
  // the text): the task it holds, if any, goes back to "queued" with the
  // reason, and the worker leaves that queue (or the fleet).
  giveBack(queue: string, id: string | undefined, worker: string, reason: string): void;
  setAutoDispatch(queue: string, on: boolean): void;
  setGrace(workspaceId: string, ms: number): void;
  setSubmitOnSend(workspaceId: string, on: boolean): void;
  toggleWorker(queue: string, terminalId: string): void;
  toggleFleet(terminalId: string): void;
  setFleetPolicy(policy: FleetPolicy): void;
  setFleetDispatch(on: boolean): void;
  addFleetTask(text: string, filter?: TaskFilter): void;
  claimNext(queue: string, worker: string): Task | undefined;
  claimNextMatching(member: string, capabilities: MemberCapabilities): Task | undefined;
  complete(queue: string, id: string): void;
  fail(queue: string, id: string): void;
  prune(taskPaneIds: readonly string[], terminalIds: readonly string[]): void;
  recordDispatch(event: DispatchEvent): void;
}

export interface TaskQueueEffects {
  newId: IdSource;
  now(): number;
}

export const initialTaskQueueData = (): TaskQueueData => ({
  panes: {}, settings: {}, fleet: [], fleetPolicy: 'most-idle', fleetDispatch: true, dispatchEvents: [],
});

export function taskSettingsOf(state: Pick<TaskQueueData, 'settings'>, workspaceId: string | undefined): WorkspaceTaskSettings {
  return (workspaceId && state.settings[workspaceId]) || DEFAULT_TASK_SETTINGS;
}

export const queueOf = (state: Pick<TaskQueueData, 'panes'>, queue: string): TaskQueue => state.panes[queue] ?? emptyQueue();

const back = (task: Task): Task => {
  const { claimedBy: _c, startedAt: _s, ...rest } = task;
  return { ...rest, status: 'queued' };
};

// The running tasks a worker holds go back to "queued" when it leaves.
const releaseRunning = (tasks: Task[], worker: string): Task[] =>
  tasks.some((t) => t.status === 'running' && t.claimedBy === worker)
    ? tasks.map((t) => (t.status === 'running' && t.claimedBy === worker ? back(t) : t))
    : tasks;

function splitLines(text: string): string[] {
  return text.split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== '');
}

const hasFilter = (f: TaskFilter | undefined): f is TaskFilter => !!f && (!!f.agent || !!f.shell);

export function taskQueueState(effects: TaskQueueEffects) {
  return (set: StoreApi<TaskQueueState>['setState'], get: StoreApi<TaskQueueState>['getState']): TaskQueueState => {
    const editQueue = (queue: string, edit: (q: TaskQueue) => TaskQueue) =>
      set((s) => ({ panes: { ...s.panes, [queue]: edit(queueOf(s, queue)) } }));
    const editTasks = (queue: string, edit: (tasks: Task[]) => Task[]) =>
      editQueue(queue, (q) => ({ ...q, tasks: edit(q.tasks) }));
    const editTask = (queue: string, id: string, edit: (t: Task) => Task) => {
      if (!get().panes[queue]?.tasks.some((t) => t.id === id)) return;
      editTasks(queue, (tasks) => tasks.map((t) => (t.id === id ? edit(t) : t)));
    };
    const newTask = (text: string, createdAt: number, filter?: TaskFilter): Task => ({
      id: effects.newId(), text, status: 'queued', createdAt, ...(hasFilter(filter) ? { filter: { ...filter } } : {}),
    });
    const editSettings = (workspaceId: string, patch: Partial<WorkspaceTaskSettings>) =>
      set((s) => ({ settings: { ...s.settings, [workspaceId]: { ...taskSettingsOf(s, workspaceId), ...patch } } }));
    const claim = (queue: string, worker: string, pick: (t: Task) => boolean): Task | undefined => {
      const found = get().panes[queue]?.tasks.find((t) => t.status === 'queued' && pick(t));
      if (!found) return undefined;
      const { returned: _r, ...rest } = found;
      const claimed: Task = { ...rest, status: 'running', claimedBy: worker, startedAt: effects.now() };
      editTasks(queue, (tasks) => tasks.map((t) => (t.id === found.id ? claimed : t)));
      return claimed;
    };
    const finish = (queue: string, id: string, status: 'done' | 'failed') =>
      editTask(queue, id, (t) => ({ ...t, status, finishedAt: effects.now() }));

    return {
      ...initialTaskQueueData(),
      addTask(queue, text) {
        const trimmed = text.trim();
        if (!trimmed) return;
        editTasks(queue, (tasks) => [...tasks, newTask(trimmed, effects.now())]);
      },
      addMany(queue, text) {
        const lines = splitLines(text);
        if (lines.length === 0) return;
        const now = effects.now();
        editTasks(queue, (tasks) => [...tasks, ...lines.map((line, i) => newTask(line, now + i))]);
      },
      updateTask(queue, id, partial) {
        editTask(queue, id, (t) => ({ ...t, ...partial, id: t.id }));
      },
      removeTask(queue, id) {
        if (!get().panes[queue]?.tasks.some((t) => t.id === id)) return;
        editTasks(queue, (tasks) => tasks.filter((t) => t.id !== id));
      },
      moveTask(queue, id, delta) {
        const tasks = get().panes[queue]?.tasks;
        const from = tasks?.findIndex((t) => t.id === id) ?? -1;
        const to = from + delta;
        if (!tasks || from < 0 || to < 0 || to >= tasks.length || delta === 0) return;
        const next = [...tasks];
        [next[from], next[to]] = [next[to]!, next[from]!];
        editTasks(queue, () => next);
      },
      clearDone(queue) {
        if (!get().panes[queue]?.tasks.some(isFinished)) return;
        editTasks(queue, (tasks) => tasks.filter((t) => !isFinished(t)));
      },
      requeue(queue, id) {
        editTask(queue, id, (t) => {
          const { claimedBy: _c, startedAt: _s, finishedAt: _f, returned: _r, ...rest } = t;
          return { ...rest, status: 'queued' };
        });
      },
      giveBack(queue, id, worker, reason) {
        if (id !== undefined) editTask(queue, id, (t) => {
          if (t.status !== 'running' || t.claimedBy !== worker) return t;
          const { claimedBy: _c, startedAt: _s, finishedAt: _f, ...rest } = t;
          return { ...rest, status: 'queued', returned: reason };
        });
        const s = get();
        if (queue === FLEET_QUEUE) {
          if (s.fleet.includes(worker)) get().toggleFleet(worker);
        } else if (s.panes[queue]?.workers.includes(worker)) {
          get().toggleWorker(queue, worker);
        }
      },
      setAutoDispatch(queue, on) {
        editQueue(queue, (q) => ({ ...q, autoDispatch: on }));
      },
      setGrace(workspaceId, ms) {
        const value = Number.isFinite(ms) ? Math.max(MIN_GRACE_MS, ms) : DEFAULT_TASK_SETTINGS.graceMs;
        editSettings(workspaceId, { graceMs: value });
      },
      setSubmitOnSend(workspaceId, on) {
        editSettings(workspaceId, { submitOnSend: on });
      },
      toggleWorker(queue, terminalId) {
        editQueue(queue, (q) => (q.workers.includes(terminalId)
          ? { ...q, workers: q.workers.filter((w) => w !== terminalId), tasks: releaseRunning(q.tasks, terminalId) }
          : { ...q, workers: [...q.workers, terminalId] }));
      },
      toggleFleet(terminalId) {
        const s = get();
        if (!s.fleet.includes(terminalId)) return set({ fleet: [...s.fleet, terminalId] });
        const fleetQueue = s.panes[FLEET_QUEUE];
        set({
          fleet: s.fleet.filter((m) => m !== terminalId),
          ...(fleetQueue ? { panes: { ...s.panes, [FLEET_QUEUE]: { ...fleetQueue, tasks: releaseRunning(fleetQueue.tasks, terminalId) } } } : {}),
        });
      },
      setFleetPolicy(policy) {
        set({ fleetPolicy: policy === 'fifo' ? 'fifo' : 'most-idle' });
      },
      setFleetDispatch(on) {
        set({ fleetDispatch: on });
      },
      addFleetTask(text, filter) {
        const trimmed = text.trim();
        if (!trimmed) return;
        editTasks(FLEET_QUEUE, (tasks) => [...tasks, newTask(trimmed, effects.now(), filter)]);
      },
      claimNext: (queue, worker) => claim(queue, worker, () => true),
      claimNextMatching: (member, capabilities) => claim(FLEET_QUEUE, member, (t) => filterMatches(t.filter, capabilities)),
      complete: (queue, id) => finish(queue, id, 'done'),
      fail: (queue, id) => finish(queue, id, 'failed'),
      prune(taskPaneIds, terminalIds) {
        const panesAlive = new Set(taskPaneIds);
        const terminals = new Set(terminalIds);
        const s = get();
        let changed = false;
        const panes: Record<string, TaskQueue> = {};
        for (const [id, q] of Object.entries(s.panes)) {
          if (id !== FLEET_QUEUE && !panesAlive.has(id)) {
            changed = true;
            continue;
          }
          const gone = (id === FLEET_QUEUE ? s.fleet : q.workers).filter((w) => !terminals.has(w));
          const workers = q.workers.filter((w) => terminals.has(w));
          const tasks = gone.reduce(releaseRunning, q.tasks);
          if (workers.length !== q.workers.length || tasks !== q.tasks) {
            changed = true;
            panes[id] = { ...q, workers, tasks };
          } else {
            panes[id] = q;
          }
        }
        const fleet = s.fleet.filter((m) => terminals.has(m));
        if (fleet.length !== s.fleet.length) changed = true;
        if (changed) set({ panes, fleet });
      },
      recordDispatch(event) {
        set((s) => ({ dispatchEvents: [...s.dispatchEvents, event].slice(-MAX_DISPATCH_EVENTS) }));
      },
    };
  };
}

export const persistedTaskQueue = ({ dispatchEvents: _events, ...rest }: TaskQueueState) => {
  const out: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(rest)) if (typeof v !== 'function') out[k] = v;
  return out;
};

export function createTaskQueueStore(effects: TaskQueueEffects, deps: PersistDeps): PersistedStore<TaskQueueState> {
  return createPersistedStore<TaskQueueState>(
    {
      ...STORE_KEYS.taskQueue,
      partialize: persistedTaskQueue,
      migrate: migrateTaskQueue,
      repair: (s) => ({ ...repairTaskQueue(s), dispatchEvents: [] }),
    },
    (set, get) => taskQueueState(effects)(set, get),
    deps,
  );
}
