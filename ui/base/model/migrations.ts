// Migrations (stored state of an older version → state to merge) and
// load-time repairs (run on every load, current version included) of the
// persisted stores. Fixes that must hold "at any version" are repairs, so
// data already stored under the current version is mended as well.

import type { StoredState } from './persisted';

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

// --- settings -------------------------------------------------------------

export const KNOWN_ZARN_PROVIDERS = ['anthropic', 'claude-code', 'codex'] as const;
// Members of the built-in backend record left over from an earlier server
// integration: its address, access token and port.
export const OBSOLETE_ZARN_MEMBERS = ['serverUrl', 'accessToken', 'port'] as const;

export function repairZarnRecord(zarn: unknown): unknown {
  if (!isRecord(zarn)) return zarn;
  const out: Record<string, unknown> = { ...zarn };
  if (!KNOWN_ZARN_PROVIDERS.includes(out.provider as (typeof KNOWN_ZARN_PROVIDERS)[number])) out.provider = 'anthropic';
  for (const member of OBSOLETE_ZARN_MEMBERS) delete out[member];
  return out;
}

export const migrateSettings = (state: StoredState): StoredState =>
  'zarn' in state ? { ...state, zarn: repairZarnRecord(state.zarn) } : state;

// --- workspaces -----------------------------------------------------------

export function migrateWorkspaces(state: StoredState, version: number): StoredState {
  if (version >= 2 || !Array.isArray(state.workspaces)) return state;
  return {
    ...state,
    workspaces: state.workspaces.map((ws) =>
      isRecord(ws) && ws.nameIsManual === undefined ? { ...ws, nameIsManual: true } : ws),
  };
}

// --- bookmarks ------------------------------------------------------------

export const repairBookmarks = <S extends { folders?: unknown }>(state: S): S =>
  Array.isArray(state.folders) ? state : { ...state, folders: [] };

export const migrateBookmarks = (state: StoredState): StoredState => repairBookmarks(state ?? {});

// --- wallpaper ------------------------------------------------------------

export function migrateWallpaper(state: StoredState, version: number): StoredState {
  let s: StoredState = { ...state };
  if (version < 2) {
    const opacity = typeof s.opacity === 'number' ? s.opacity : 0.6;
    s = {
      ...s,
      videoOn: s.mode === 'video',
      animationOn: s.mode === 'animated',
      scanlines: false,
      videoOpacity: opacity,
      animationOpacity: opacity,
    };
    delete s.mode;
    delete s.opacity;
  }
  if (version < 3) s = { ...s, imageOn: true, imageUrl: '', imageOpacity: 1, imageFit: 'cover' };
  if (version < 4) s = { ...s, borderFx: 'off', borderFxSpectrum: false };
  return s;
}

// --- task queue -----------------------------------------------------------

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
