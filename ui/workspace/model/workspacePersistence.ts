// How WorkspaceStore is kept in local storage ("zarnholt-workspaces",
// version 2), through the debounced storage. The blocks' `env` maps (they
// carry provider keys) are never stored. At every load the stored data is
// checked and mended, and what only made sense while the page ran (status,
// magnified pane, pending focus) is reset; session ids survive, since the
// native sessions outlive the page.

import type { StoreApi } from 'zustand/vanilla';
import { attachPersistence, loadState, type PersistDeps, type PersistSpec, type Persistence, type StoredState } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { migrateWorkspaces } from './workspaceMigrations';
import type { IdSource } from '../../base/model/ids';
import { normaliseWorkspace } from './shape';
import { withoutEnv } from './snapshot';
import type { Block, Workspace } from './types';
import {
  blankWorkspace, createWorkspaceStore, initialWorkspaceData, type WorkspaceData, type WorkspaceEffects, type WorkspaceState,
} from './workspaceStore';

export function partializeWorkspaces(state: WorkspaceData): StoredState {
  return {
    workspaces: state.workspaces.map((ws) => {
      if (!Object.values(ws.blocks).some((b) => 'env' in b)) return ws;
      const blocks: Record<string, Block> = {};
      for (const [id, block] of Object.entries(ws.blocks)) blocks[id] = withoutEnv(block);
      return { ...ws, blocks };
    }),
    activeWorkspaceId: state.activeWorkspaceId,
    lastSpawned: state.lastSpawned,
    pendingFocus: state.pendingFocus,
  };
}

function resetRuntime(ws: Workspace): Workspace {
  const blocks: Record<string, Block> = {};
  for (const [id, block] of Object.entries(ws.blocks)) {
    const { statusSince: _since, ...rest } = block;
    blocks[id] = { ...rest, status: 'idle' } as Block;
  }
  return { ...ws, blocks, maximizedNodeId: null };
}

export function repairWorkspaces<S extends WorkspaceData>(state: S, newId: IdSource): S {
  const raw: unknown[] = Array.isArray(state.workspaces) ? state.workspaces : [];
  const seen = new Set<string>();
  const workspaces: Workspace[] = [];
  for (const entry of raw) {
    const ws = normaliseWorkspace(entry);
    if (!ws || seen.has(ws.id)) continue;
    seen.add(ws.id);
    workspaces.push(resetRuntime(ws));
  }
  if (workspaces.length === 0) workspaces.push(blankWorkspace(newId()));
  const activeWorkspaceId = typeof state.activeWorkspaceId === 'string' && seen.has(state.activeWorkspaceId)
    ? state.activeWorkspaceId
    : workspaces[0]!.id;
  return {
    ...state,
    workspaces,
    activeWorkspaceId,
    lastSpawned: typeof state.lastSpawned === 'string' ? state.lastSpawned : null,
    pendingFocus: null,
  };
}

export function workspaceSpec(newId: IdSource): PersistSpec<WorkspaceData> {
  return {
    ...STORE_KEYS.workspaces,
    migrate: migrateWorkspaces,
    partialize: partializeWorkspaces,
    repair: (s) => repairWorkspaces(s, newId),
  };
}

export interface PersistedWorkspaces {
  store: StoreApi<WorkspaceState>;
  persistence: Persistence;
}

// `deps.storage` should be the debounced storage: layout drags change the
// store many times a second.
export function createPersistedWorkspaceStore(effects: WorkspaceEffects, deps: PersistDeps): PersistedWorkspaces {
  const spec = workspaceSpec(effects.newId);
  const loaded = loadState<WorkspaceData>(initialWorkspaceData(effects.newId), spec, deps);
  const data: WorkspaceData = {
    workspaces: loaded.state.workspaces,
    activeWorkspaceId: loaded.state.activeWorkspaceId,
    lastSpawned: loaded.state.lastSpawned,
    pendingFocus: loaded.state.pendingFocus,
  };
  const store = createWorkspaceStore(effects, data);
  const persistence = attachPersistence<WorkspaceState>(
    store, spec as unknown as PersistSpec<WorkspaceState>, deps, { ...loaded, state: store.getState() },
  );
  return { store, persistence };
}
