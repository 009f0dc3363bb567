// Stored workspaces of an older version.

import type { StoredState } from '../../base/model/persisted';

const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

export function migrateWorkspaces(state: StoredState, version: number): StoredState {
  if (version >= 2 || !Array.isArray(state.workspaces)) return state;
  return {
    ...state,
    workspaces: state.workspaces.map((ws) =>
      isRecord(ws) && ws.nameIsManual === undefined ? { ...ws, nameIsManual: true } : ws),
  };
}
