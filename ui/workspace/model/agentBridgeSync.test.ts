// The mirror to the agent bridge: nothing is sent while no client is
// connected; with clients, one send 250 ms after the last change, with the
// snapshot records the bridge expects.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { realTimers } from '../../base/model/timers';
import { blockSnapshot, startAgentBridgeSync } from './agentBridgeSync';
import { createWorkspaceStore } from './workspaceStore';
import type { Block } from './types';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(clients: number) {
  let n = 0;
  const store = createWorkspaceStore({
    newId: () => `i${++n}`, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {},
  });
  const sent: unknown[] = [];
  const handlers = new Map<string, (e: { payload: unknown }) => void>();
  const sync = startAgentBridgeSync(store, {
    invoke: async (cmd: string, args?: Record<string, unknown>) => {
      if (cmd === 'agent_status') return { bind: '127.0.0.1:7777', clients } as never;
      sent.push(args);
      return null as never;
    },
    listen: async (event, handler) => {
      handlers.set(event, handler);
      return () => handlers.delete(event);
    },
    timers: realTimers,
    logError: () => {},
  });
  return { store, sent, handlers, sync };
}

describe('agent bridge sync', () => {
  it('sends nothing while the bridge has no client', async () => {
    const { store, sent } = setup(0);
    await vi.advanceTimersByTimeAsync(0);
    store.getState().addRootBlock({ kind: 'terminal', title: 't' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toEqual([]);
  });

  it('with a client, sends once 250 ms after the last of several changes', async () => {
    const { store, sent, handlers, sync } = setup(0);
    await vi.advanceTimersByTimeAsync(0);
    handlers.get('agent:clients')!({ payload: 1 });
    await vi.advanceTimersByTimeAsync(250);
    sent.length = 0;
    for (let i = 0; i < 5; i += 1) {
      store.getState().addRootBlock({ kind: 'terminal', title: `t${i}`, shell: 'bash' });
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(150);
    expect(sent).toHaveLength(1);
    const payload = sent[0] as { workspaces: { blocks: unknown[]; active: boolean }[] };
    expect(payload.workspaces).toHaveLength(1);
    expect(payload.workspaces[0]!.active).toBe(true);
    expect(payload.workspaces[0]!.blocks).toHaveLength(5);
    expect(sync.address()).toBe('127.0.0.1:7777');
    sync.stop();
  });

  it.each([
    // [block, snapshot]
    [{ id: 'a', kind: 'console', title: 'c', shell: 'wsl', distro: 'Debian', ptyId: 'p', agentMode: 'auto' },
      { id: 'a', kind: 'terminal', title: 'c', shell: 'wsl', distro: 'Debian', pty_id: 'p', mode: 'auto', workspace_id: 'w' }],
    [{ id: 'b', kind: 'media', title: 'm' }, { id: 'b', kind: 'web', title: 'm', url: '', mode: 'ask', workspace_id: 'w' }],
    [{ id: 'c', kind: 'web', title: 'w', url: 'http://x/' }, { id: 'c', kind: 'web', title: 'w', url: 'http://x/', mode: 'ask', workspace_id: 'w' }],
    [{ id: 'd', kind: 'code', title: 'k', rootPath: '/r' }, { id: 'd', kind: 'web', title: 'k', url: '', mode: 'ask', workspace_id: 'w' }],
  ])('block %j mirrors as %j', (block, expected) => {
    expect(blockSnapshot(block as Block, 'w')).toEqual(expected);
  });
});
