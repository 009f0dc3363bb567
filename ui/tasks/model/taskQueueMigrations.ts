// The stored task queue of an older version, and the load-time repair.

import type { StoredState } from '../../base/model/persisted';

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export function migrateTaskQueue(state: StoredState, version: number): StoredState {
  if (version < 2) return { panes: {}, settings: {}, fleet: [], fleetPolicy: 'most-idle', fleetDispatch: true };
  return {
    ...state,
    fleet: Array.isArray(state.fleet) ? state.fleet : [],
    fleetPolicy: state.fleetPolicy ?? 'most-idle',
    fleetDispatch: state.fleetDispatch ?? true,
  };
}

// Tasks that were running when the program closed run again.
export function repairTaskQueue<S extends { panes?: unknown }>(state: S): S {
  if (!isRecord(state.panes)) return state;
  let changed = false;
  const panes: Record<string, unknown> = {};
  for (const [id, pane] of Object.entries(state.panes)) {
    if (!isRecord(pane) || !Array.isArray(pane.tasks)) {
      panes[id] = pane;
      continue;
    }
    const tasks = pane.tasks.map((task) => {
      if (!isRecord(task) || task.status !== 'running') return task;
      changed = true;
      const { claimedBy: _c, startedAt: _s, ...rest } = task;
      return { ...rest, status: 'queued' };
    });
    panes[id] = { ...pane, tasks };
  }
  return changed ? { ...state, panes } : state;
}
