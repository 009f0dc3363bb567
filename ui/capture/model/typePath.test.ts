// Typing a capture's path into a terminal: quoted for the pane's shell, one
// blank after it, and, for a pane still starting, once its session exists.

import { afterEach, describe, expect, it } from 'vitest';
import { localShells } from '../../workspace/model/localShells';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { liveTerminalPanes, READY_WAIT_MS, typePath, typePathWhenReady, type TypingDeps } from './typePath';

function setup() {
  let n = 0;
  const workspaces = createWorkspaceStore({
    newId: () => `id${++n}`, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {},
  });
  const writes: [string, string][] = [];
  const timers: (() => void)[] = [];
  const deps: TypingDeps = {
    workspaces,
    paste: (_blockId, id, data) => { writes.push([id, data]); return Promise.resolve(); },
    timers: { setTimeout: (run, ms) => { expect(ms).toBe(READY_WAIT_MS); timers.push(run); return timers.length; }, clearTimeout: (h) => { timers[(h as number) - 1] = () => {}; } },
  };
  const add = (extra: Record<string, unknown>) => workspaces.getState().addRootBlock({ kind: 'terminal', title: 'sh', shell: 'bash', ...extra });
  return { workspaces, writes, timers, deps, add };
}

describe('typing a path into a pane', () => {
  afterEach(() => localShells.getState().set({ distros: [] }));

  it.each([
    // [what, shell, WSL distributions, path, typed]
    ['a plain path, bare', 'bash', [], '/tmp/a.png', '/tmp/a.png '],
    ['a blank, double quotes', 'bash', [], '/tmp/my shot.png', '"/tmp/my shot.png" '],
    ['a command substitution, single quotes', 'bash', [], '/tmp/$(id).png', `'/tmp/$(id).png' `],
    ['a WSL drive path', 'wsl', ['Ubuntu'], 'C:\\Users\\A B\\x.png', `'/mnt/c/Users/A B/x.png' `],
    ['a WSL pane without WSL keeps a backslash in the name', 'wsl', [], '/tmp/a\\b.png', `'/tmp/a\\b.png' `],
  ])('%s', async (_what, shell, distros, path, typed) => {
    localShells.getState().set({ distros });
    const t = setup();
    const id = t.add({ shell });
    t.workspaces.getState().updateBlock(id, { ptyId: 'p1' });
    expect(await typePath(t.deps, id, path)).toBe('typed');
    expect(t.writes).toEqual([['p1', typed]]);
  });

  it('a path with a line feed is never typed', async () => {
    const t = setup();
    const id = t.add({ ptyId: 'p1' });
    t.workspaces.getState().updateBlock(id, { ptyId: 'p1' });
    expect(await typePath(t.deps, id, '/tmp/a\nrm -rf ~')).toBe('untypeable');
    expect(t.writes).toEqual([]);
  });

  it.each([
    ['gets its session', (t: ReturnType<typeof setup>, id: string) => t.workspaces.getState().updateBlock(id, { ptyId: 'p9' }), 'typed', [['p9', '/tmp/a.png ']]],
    ['is closed', (t: ReturnType<typeof setup>) => t.workspaces.getState().closeNode(t.workspaces.getState().activeWorkspace().root!.nodeId), 'no-terminal', []],
    ['waits past the limit', (t: ReturnType<typeof setup>) => t.timers[0]!(), 'no-terminal', []],
  ])('a starting pane that %s resolves once', async (_what, act, result, writes) => {
    const t = setup();
    const id = t.add({});
    const answer = typePathWhenReady(t.deps, id, '/tmp/a.png');
    act(t, id);
    // Later changes and the timer find it done.
    t.workspaces.getState().updateBlock(id, { ptyId: 'p10' });
    t.timers[0]!();
    expect(await answer).toBe(result);
    expect(t.writes).toEqual(writes);
  });

  it('a pane that does not exist answers at once', async () => {
    const t = setup();
    expect(await typePathWhenReady(t.deps, 'nope', '/tmp/a.png')).toBe('no-terminal');
    expect(t.timers).toHaveLength(0);
  });

  it('the picker lists live terminals of the active workspace only', () => {
    const t = setup();
    const a = t.add({});
    t.add({});
    t.workspaces.getState().addRootBlock({ kind: 'web', title: 'w', url: 'http://127.0.0.1/' });
    t.workspaces.getState().updateBlock(a, { ptyId: 'p1' });
    expect(liveTerminalPanes(t.workspaces).map((b) => b.id)).toEqual([a]);
    t.workspaces.getState().createWorkspace('other');
    expect(liveTerminalPanes(t.workspaces)).toEqual([]);
  });
});
