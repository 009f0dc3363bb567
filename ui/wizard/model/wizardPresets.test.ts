import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { leaves } from '../../workspace/model/layout';
import { createWizardPresetStore } from './wizardPresets';
import { FIRST_LOOK_MS, RETRIES, RETRY_MS, launchSetup, typeWhenReady, type LaunchDeps } from './wizardLaunch';
import type { LaunchConfig } from './wizardRules';

const KEY = 'zarnholt-wizard-presets';
const config = (folder: string, n = 2, extra: Partial<LaunchConfig> = {}): LaunchConfig =>
  ({ folder, n, agents: [], customCmds: [], dangerous: false, agentSummary: 'shells only', ...extra });

function presetStore(storage = memoryStorage()) {
  let id = 0;
  let clock = 1000;
  return { storage, store: createWizardPresetStore({ newId: () => `p${++id}`, now: () => ++clock }, { storage }) };
}

describe('recent setups', () => {
  it('the same folder and count twice keeps one recent, now first', () => {
    const { store } = presetStore();
    store.getState().recordRecent(config('/src/a'));
    store.getState().recordRecent(config('/src/b'));
    store.getState().recordRecent(config('/src/a/'));
    expect(store.getState().recents.map((r) => r.folder)).toEqual(['/src/a/', '/src/b']);
  });

  it.each([
    { name: 'another count is another setup', a: config('/src/a', 2), b: config('/src/a', 4), kept: 2 },
    { name: 'POSIX folders differ by case', a: config('/src/App'), b: config('/src/app'), kept: 2 },
    { name: 'Windows folders do not', a: config('C:\\Src\\App'), b: config('c:\\src\\app'), kept: 1 },
    { name: 'blanks around a folder do not count', a: config(' /src/a '), b: config('/src/a'), kept: 1 },
  ])('$name', ({ a, b, kept }) => {
    const { store } = presetStore();
    store.getState().recordRecent(a);
    store.getState().recordRecent(b);
    expect(store.getState().recents).toHaveLength(kept);
  });

  it('a seventh distinct setup drops the oldest, and the list survives a restart', () => {
    const { store, storage } = presetStore();
    for (let i = 1; i <= 7; i += 1) store.getState().recordRecent(config(`/src/p${i}`));
    expect(store.getState().recents.map((r) => r.folder)).toEqual(['/src/p7', '/src/p6', '/src/p5', '/src/p4', '/src/p3', '/src/p2']);
    store.getState().deleteRecent(store.getState().recents[1]!.id);
    const again = presetStore(storage).store;
    expect(again.getState().recents.map((r) => r.folder)).toEqual(['/src/p7', '/src/p5', '/src/p4', '/src/p3', '/src/p2']);
  });

  it('stored data of another version is dropped, broken entries are left out', () => {
    const old = memoryStorage();
    old.setItem(KEY, JSON.stringify({ state: { recents: [{ ...config('/x'), id: 'r', lastUsed: 1 }], presets: [] }, version: 0 }));
    expect(presetStore(old).store.getState().recents).toEqual([]);
    const broken = memoryStorage();
    broken.setItem(KEY, JSON.stringify({ state: { recents: [{ ...config('/x'), id: 'r', lastUsed: 1 }, { id: 'q' }], presets: 'no' }, version: 1 }));
    const state = presetStore(broken).store.getState();
    expect(state.recents.map((r) => r.id)).toEqual(['r']);
    expect(state.presets).toEqual([]);
  });
});

describe('presets', () => {
  it('keeps every preset, newest first, until deleted', () => {
    const { store } = presetStore();
    const first = store.getState().savePreset('api', config('/src/api', 4));
    store.getState().savePreset('web', config('/src/web'));
    expect(store.getState().presets.map((p) => [p.name, p.n])).toEqual([['web', 2], ['api', 4]]);
    store.getState().deletePreset(first);
    expect(store.getState().presets.map((p) => p.name)).toEqual(['web']);
  });
});

describe('launching into a workspace', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setup() {
    let id = 0;
    const workspaces = createWorkspaceStore({
      newId: () => `id${++id}`, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {},
    });
    const { store: presets } = presetStore();
    const writes: [string, string][] = [];
    const notTyped: [string, string][] = [];
    let refuse: string | null = null;
    const deps: LaunchDeps = {
      workspaces, presets, settings: () => ({ providerKeys: {}, providerCustomUrl: '' }),
      write: (ptyId, data) => { writes.push([ptyId, data]); return refuse ? Promise.reject(refuse) : Promise.resolve(); },
      after: (ms, run) => void setTimeout(run, ms),
      notTyped: (blockId, text) => void notTyped.push([blockId, text]),
    };
    return { workspaces, presets, deps, writes, notTyped, refuse: (reason: string) => { refuse = reason; } };
  }

  it('fills the workspace with the grid, types each command into its own pane once it runs, and records the setup', () => {
    const t = setup();
    const wsId = t.workspaces.getState().workspaces[0]!.id;
    t.workspaces.getState().createWorkspace('other');
    const ids = launchSetup(wsId, config('/src', 4, { customCmds: [{ command: 'make', count: 1 }], agentSummary: '1× make' }), t.deps);
    const ws = t.workspaces.getState().workspaces.find((w) => w.id === wsId)!;
    expect(t.workspaces.getState().activeWorkspaceId).toBe(wsId);
    expect(leaves(ws.root).map((l) => l.blockId)).toEqual(ids);
    expect(ids.map((b) => ws.blocks[b]!.title)).toEqual(['custom', 'bash', 'bash', 'bash']);
    expect(t.presets.getState().recents[0]).toMatchObject({ folder: '/src', n: 4, agentSummary: '1× make' });

    vi.advanceTimersByTime(FIRST_LOOK_MS + 3 * RETRY_MS);
    expect(t.writes).toEqual([]);
    t.workspaces.getState().updateBlock(ids[1]!, { ptyId: 'other-pane' });
    t.workspaces.getState().updateBlock(ids[0]!, { ptyId: 'pty-7' });
    vi.advanceTimersByTime(RETRY_MS);
    // The command and its Enter are one piece: nothing can come between them.
    expect(t.writes).toEqual([['pty-7', 'make\r']]);
    vi.advanceTimersByTime(RETRIES * RETRY_MS);
    expect(t.writes).toHaveLength(1);
  });

  it('a pane that never gets a session is not typed into, and says so; a closed pane ends the wait quietly', () => {
    const t = setup();
    const wsId = t.workspaces.getState().workspaces[0]!.id;
    const [never, closed] = launchSetup(wsId, config('', 2, { customCmds: [{ command: 'ls', count: 2 }] }), t.deps);
    t.workspaces.getState().closeNode(leaves(t.workspaces.getState().activeWorkspace().root).find((l) => l.blockId === closed)!.nodeId);
    vi.advanceTimersByTime(FIRST_LOOK_MS + RETRIES * RETRY_MS - 1);
    expect(t.notTyped).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(t.notTyped).toEqual([[never, 'Custom command not typed: its terminal never started (ls)']]);
    expect(t.writes).toEqual([]);
  });

  it('a command the session refused is said in its own pane with the reason', async () => {
    const t = setup();
    const wsId = t.workspaces.getState().workspaces[0]!.id;
    const [id] = launchSetup(wsId, config('', 1, { customCmds: [{ command: 'touch x', count: 1 }] }), t.deps);
    t.workspaces.getState().updateBlock(id!, { ptyId: 'p1' });
    t.refuse('pty not found: p1');
    await vi.advanceTimersByTimeAsync(FIRST_LOOK_MS);
    expect(t.notTyped).toEqual([[id, 'Custom command not typed: pty not found: p1 (touch x)']]);
  });

  it('typeWhenReady finds the pane in any workspace', () => {
    const t = setup();
    const blockId = t.workspaces.getState().addRootBlock({ kind: 'terminal', shell: 'bash', ptyId: 'p1' } as never);
    t.workspaces.getState().updateBlock(blockId, { ptyId: 'p1' });
    t.workspaces.getState().createWorkspace('second');
    typeWhenReady(blockId, 'echo hi', t.deps);
    vi.advanceTimersByTime(FIRST_LOOK_MS);
    expect(t.writes).toEqual([['p1', 'echo hi\r']]);
  });
});
