// The mirror of the workspaces to the native agent bridge: while the bridge
// reports at least one client, the workspaces are sent 250 ms after the last
// change. The client count starts from `agent_status` and follows the
// "agent:clients" event; with no client nothing is sent.

import type { StoreApi } from 'zustand/vanilla';
import type { Timers } from '../../base/model/timers';
import type { Block, LayoutNode, Workspace } from './types';
import type { WorkspaceState } from './workspaceStore';
import type { CommandName } from '../../ipc/commands';

export interface BlockSnapshotRecord {
  id: string;
  kind: 'terminal' | 'web';
  title: string;
  shell?: string;
  distro?: string;
  pty_id?: string;
  url?: string;
  mode: string;
  workspace_id: string;
}

export interface WorkspaceSnapshotRecord {
  id: string;
  name: string;
  active: boolean;
  blocks: BlockSnapshotRecord[];
  layout: LayoutNode | null;
}

export function blockSnapshot(block: Block, workspaceId: string): BlockSnapshotRecord {
  const mode = block.agentMode ?? 'ask';
  if (block.kind === 'terminal' || block.kind === 'console') {
    return {
      id: block.id, kind: 'terminal', title: block.title, shell: block.shell, distro: block.distro,
      pty_id: block.ptyId, mode, workspace_id: workspaceId,
    };
  }
  const url = block.kind === 'web' ? block.url ?? '' : block.kind === 'media' ? block.src ?? '' : '';
  return { id: block.id, kind: 'web', title: block.title, url, mode, workspace_id: workspaceId };
}

export function workspaceSnapshots(workspaces: readonly Workspace[], activeId: string | null): WorkspaceSnapshotRecord[] {
  const active = workspaces.find((w) => w.id === activeId) ?? workspaces[0];
  return workspaces.map((ws) => ({
    id: ws.id, name: ws.name, active: ws === active,
    blocks: Object.values(ws.blocks).map((b) => blockSnapshot(b, ws.id)),
    layout: ws.root,
  }));
}

export interface BridgeSyncDeps {
  invoke<T>(cmd: CommandName, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: (e: { payload: unknown }) => void): Promise<() => void>;
  timers: Timers;
  logError(message: string, error: unknown): void;
}

export interface BridgeSync {
  clients(): number;
  address(): string | null;
  stop(): void;
}

export function startAgentBridgeSync(store: StoreApi<WorkspaceState>, deps: BridgeSyncDeps): BridgeSync {
  let clients = 0;
  let address: string | null = null;
  let timer: unknown = null;
  let stopped = false;
  const unlisteners: (() => void)[] = [];

  const send = () => {
    timer = null;
    if (stopped || clients <= 0) return;
    const { workspaces, activeWorkspaceId } = store.getState();
    deps.invoke('agent_sync_state', { workspaces: workspaceSnapshots(workspaces, activeWorkspaceId) })
      .catch((e) => deps.logError('agent_sync_state failed', e));
  };
  const schedule = () => {
    if (stopped || clients <= 0) return;
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = deps.timers.setTimeout(send, 250);
  };
  const setClients = (value: unknown) => {
    if (typeof value !== 'number' || !Number.isFinite(value)) return;
    clients = value;
    schedule();
  };

  deps.invoke<{ clients?: unknown; bind?: unknown }>('agent_status').then((status) => {
    if (typeof status?.bind === 'string') address = status.bind;
    setClients(status?.clients);
  }, () => {});
  const keep = (p: Promise<() => void>) => p.then((u) => (stopped ? u() : unlisteners.push(u)), () => {});
  keep(deps.listen('agent:clients', (e) => setClients(e.payload)));
  keep(deps.listen('agent:listening', (e) => {
    if (typeof e.payload === 'string') address = e.payload;
  }));
  const unsubscribe = store.subscribe((s, prev) => {
    if (s.workspaces !== prev.workspaces || s.activeWorkspaceId !== prev.activeWorkspaceId) schedule();
  });

  return {
    clients: () => clients,
    address: () => address,
    stop() {
      stopped = true;
      unsubscribe();
      if (timer !== null) deps.timers.clearTimeout(timer);
      unlisteners.forEach((u) => u());
    },
  };
}
