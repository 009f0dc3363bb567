// WorkspaceStore operations through their effects: which sessions are
// stopped, which usage events go out, how saved snapshots and projects are
// opened, and that the stored text never carries `env`.

import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { createPersistedWorkspaceStore } from './workspacePersistence';
import { createWorkspaceStore, resumeCandidates, type WorkspaceEffects } from './workspaceStore';
import { leaves } from './layout';
import { snapshotText } from './snapshot';
import type { Block, BlockCreation } from './types';

function setup() {
  let n = 0;
  const stopped: string[] = [];
  const events: unknown[] = [];
  const effects: WorkspaceEffects = {
    newId: () => `id${++n}`,
    now: () => 1000,
    stopPane: (b: Block) => void stopped.push(b.ptyId ? `${b.id}:${b.ptyId}` : b.id),
    usageEvent: (name, params) => void events.push([name, params]),
    clearAllStatus: () => {},
  };
  const store = createWorkspaceStore(effects);
  return { store, s: () => store.getState(), stopped, events, effects };
}

const term = (extra: Partial<BlockCreation> = {}): BlockCreation => ({ kind: 'terminal', title: 'bash', shell: 'bash', ...extra });

describe('adding, splitting and closing panes', () => {
  it('closeNode stops the session of the pane, deletes its block and clears a magnify on it', () => {
    const { s, stopped } = setup();
    const a = s().addRootBlock(term());
    const b = s().addRootBlock(term());
    s().updateBlock(b, { ptyId: 'pty-b' });
    const nodeB = leaves(s().activeWorkspace().root).find((l) => l.blockId === b)!.nodeId;
    s().toggleMaximize(nodeB);
    s().closeNode(nodeB);
    const ws = s().activeWorkspace();
    expect(stopped).toEqual([`${b}:pty-b`]);
    expect(Object.keys(ws.blocks)).toEqual([a]);
    expect(ws.root).toMatchObject({ type: 'leaf', blockId: a });
    expect(ws.maximizedNodeId).toBeNull();
  });

  it('sends one "pane_opened" per pane made, and none for projects or saved workspaces', () => {
    const { s, events } = setup();
    const a = s().addRootBlock(term());
    const node = leaves(s().activeWorkspace().root)[0]!.nodeId;
    s().splitBlock(node, 'vertical', { kind: 'web', title: 'web', url: 'http://127.0.0.1/' });
    s().createWorkspace();
    s().createGridLayout(3, () => term());
    s().openProject('/home/u/app');
    expect(s().splitBlock('no-such-node', 'vertical', term())).toBe('');
    expect(events).toEqual([
      ['pane_opened', { kind: 'terminal' }],
      ['pane_opened', { kind: 'web' }],
      ['pane_opened', { kind: 'terminal' }], ['pane_opened', { kind: 'terminal' }], ['pane_opened', { kind: 'terminal' }],
    ]);
    expect(a).toBeTruthy();
  });

  it('a grid on a non-empty workspace stops the panes it replaces', () => {
    const { s, stopped } = setup();
    const old = s().addRootBlock(term());
    s().updateBlock(old, { ptyId: 'p-old' });
    const ids = s().createGridLayout(4, (i) => term({ title: `t${i}` }));
    expect(stopped).toEqual([`${old}:p-old`]);
    expect(Object.keys(s().activeWorkspace().blocks)).toEqual(ids);
    expect(s().lastSpawned).toBe(ids[0]);
  });

  it('a new block keeps only its own kind\'s fields and takes the project defaults', () => {
    const { s } = setup();
    s().openProject('/srv/code/', { defaults: { shell: 'bash', agent: 'claude', dangerous: true } });
    const id = s().addRootBlock({ kind: 'terminal', title: 'x', url: 'http://ignored/', shell: 'zsh' } as BlockCreation);
    const code = s().addRootBlock({ kind: 'code', title: 'code' });
    const ws = s().activeWorkspace();
    expect(ws.blocks[id]).toEqual({ id, kind: 'terminal', title: 'x', shell: 'zsh', cwd: '/srv/code', agent: 'claude', dangerous: true });
    expect(ws.blocks[code]).toEqual({ id: code, kind: 'code', title: 'code', rootPath: '/srv/code' });
  });
});

describe('workspaces', () => {
  it('deleting the last workspace leaves one empty "Default", and its panes are stopped', () => {
    const { s, stopped } = setup();
    const b = s().addRootBlock(term());
    s().updateBlock(b, { ptyId: 'p1' });
    s().deleteWorkspace(s().activeWorkspace().id);
    expect(stopped).toEqual([`${b}:p1`]);
    expect(s().workspaces).toHaveLength(1);
    expect(s().workspaces[0]).toMatchObject({ name: 'Default', root: null, blocks: {} });
    expect(s().activeWorkspaceId).toBe(s().workspaces[0]!.id);
  });

  it.each([
    // [folder opened first, folder opened second, same workspace]
    ['c:/users/ann/proj', 'C:\\Users\\Ann\\Proj\\', true],
    ['\\\\server\\share\\Repo', '//SERVER/share/repo/', true],
    ['/home/a/app', '/home/a/app/', true],
    ['/home/a/App', '/home/a/app', false],
  ])('openProject %s then %s: same workspace %s', (first, second, same) => {
    const { s } = setup();
    const one = s().openProject(first);
    const two = s().openProject(second);
    expect(one === two).toBe(same);
    expect(s().activeWorkspaceId).toBe(two);
  });

  it('openProject names the workspace and gives it one terminal in the folder', () => {
    const { s } = setup();
    s().openProject('  /home/a/my-app//  ', { defaults: { shell: 'wsl', distro: 'Debian' } });
    const ws = s().activeWorkspace();
    expect(ws.name).toBe('my-app');
    expect(ws.project).toEqual({ root: '/home/a/my-app', name: 'my-app', shell: 'wsl', distro: 'Debian' });
    expect(Object.values(ws.blocks)).toEqual([expect.objectContaining({
      kind: 'terminal', shell: 'wsl', shellLabel: 'bash', distro: 'Debian', cwd: '/home/a/my-app', title: 'Debian',
    })]);
  });

  it('reconcilePtys drops only the session ids that are not live', () => {
    const { s } = setup();
    const a = s().addRootBlock(term());
    const b = s().addRootBlock(term());
    s().updateBlock(a, { ptyId: 'live' });
    s().updateBlock(b, { ptyId: 'stale' });
    s().reconcilePtys(['live']);
    const blocks = s().activeWorkspace().blocks;
    expect(blocks[a]!.ptyId).toBe('live');
    expect(blocks[b]).not.toHaveProperty('ptyId');
  });

  it('counts the panes that would start an agent or a program, "none" being no agent', () => {
    const { s } = setup();
    s().addRootBlock(term({ agent: 'claude', title: 'agent' }));
    s().addRootBlock(term({ agent: 'none', title: 'plain' }));
    s().addRootBlock({ kind: 'console', title: 'ai', agent: 'codex' });
    s().addRootBlock({ kind: 'web', title: 'w', agent: 'claude' } as BlockCreation);
    s().addRootBlock(term({ runProgram: '/opt/deploy', title: 'program' }));
    s().addRootBlock(term({ runProgram: '', title: 'empty program' }));
    expect(resumeCandidates(s().workspaces).map((b) => b.title)).toEqual(['agent', 'ai', 'program']);
  });
});

describe('openSavedWorkspace', () => {
  const saved = JSON.stringify({
    root: { type: 'split', nodeId: 'r', direction: 'horizontal', sizes: [30, 70], children: [
      { type: 'leaf', nodeId: 'l1', blockId: 'b1' }, { type: 'leaf', nodeId: 'l2', blockId: 'b2' }] },
    blocks: {
      b1: { id: 'b1', kind: 'terminal', title: 'one', ptyId: 'old-session' },
      b2: { id: 'b2', kind: 'web', title: 'two', url: 'http://127.0.0.1/' },
    },
  });

  it('fills a blank tab, then adds a second workspace with fresh ids and no unsaved changes', () => {
    const { s } = setup();
    const blankId = s().activeWorkspace().id;
    const first = s().openSavedWorkspace(saved, 'Lib', '#22d3ee');
    const second = s().openSavedWorkspace(saved, 'Lib');
    expect(first).toBe(blankId);
    expect(s().workspaces.map((w) => w.id)).toEqual([first, second]);
    const [a, b] = s().workspaces;
    const ids = (w: typeof a) => [...Object.keys(w!.blocks), ...leaves(w!.root).map((l) => l.nodeId), w!.root!.nodeId];
    expect(ids(a).some((id) => ids(b).includes(id))).toBe(false);
    expect(Object.values(a!.blocks).some((blk) => 'ptyId' in blk)).toBe(false);
    expect(a!.root).toMatchObject({ sizes: [30, 70] });
    expect(a!.snapshot).toBe(snapshotText(a!));
    expect(a).toMatchObject({ name: 'Lib', color: '#22d3ee', maximizedNodeId: null });
    expect(s().activeWorkspaceId).toBe(second);
  });

  it.each([
    // [what, text, result: refused or the leaf count after mending]
    ['not JSON', '{oops', 'refused'],
    ['null', 'null', 'refused'],
    ['an array', '[]', 'refused'],
    ['no blocks map', '{"root":null}', 'refused'],
    ['a root that is not a node', '{"root":5,"blocks":{}}', 'refused'],
    ['an empty saved workspace', '{"root":null,"blocks":{}}', 0],
    ['a leaf without its block', '{"root":{"type":"leaf","nodeId":"l","blockId":"gone"},"blocks":{}}', 0],
    ['a split with one child', '{"root":{"type":"split","nodeId":"s","direction":"vertical","sizes":[100],"children":[{"type":"leaf","nodeId":"l","blockId":"b"}]},"blocks":{"b":{"id":"b","kind":"web","title":""}}}', 1],
    ['a block of an unknown kind', '{"root":{"type":"leaf","nodeId":"l","blockId":"b"},"blocks":{"b":{"id":"b","kind":"rocket","title":""}}}', 0],
  ])('%s: %s', (_what, text, expected) => {
    const { s } = setup();
    const before = s().workspaces;
    const id = s().openSavedWorkspace(text, 'x');
    if (expected === 'refused') {
      expect(id).toBe('');
      expect(s().workspaces).toBe(before);
    } else {
      expect(leaves(s().activeWorkspace().root)).toHaveLength(expected as number);
    }
  });

  it('mends sizes whose count or sum is off', () => {
    const { s } = setup();
    const text = (sizes: unknown) => JSON.stringify({
      root: { type: 'split', nodeId: 's', direction: 'horizontal', sizes, children: [
        { type: 'leaf', nodeId: 'a', blockId: 'a' }, { type: 'leaf', nodeId: 'b', blockId: 'b' }] },
      blocks: { a: { id: 'a', kind: 'web', title: '' }, b: { id: 'b', kind: 'web', title: '' } },
    });
    const cases: [unknown, number[]][] = [[[1, 3], [25, 75]], [[50], [50, 50]], [null, [50, 50]], [[-5, 105], [50, 50]]];
    for (const [sizes, expected] of cases) {
      s().openSavedWorkspace(text(sizes), 'x');
      expect(s().activeWorkspace().root, JSON.stringify(sizes)).toMatchObject({ sizes: expected });
    }
  });
});

describe('persistence', () => {
  it('never stores `env`, keeps session ids and resets runtime state at the next load', () => {
    const storage = memoryStorage();
    const { effects } = setup();
    const first = createPersistedWorkspaceStore(effects, { storage });
    const st = first.store.getState();
    const id = st.addRootBlock(term({ env: { ANTHROPIC_AUTH_TOKEN: 'sk-secret' }, provider: 'zai-glm' }));
    st.updateBlock(id, { ptyId: 'p1', status: 'thinking', statusSince: 5 });
    st.toggleMaximize(leaves(st.activeWorkspace().root)[0]!.nodeId);
    st.requestFocus(id);
    const text = storage.getItem('zarnholt-workspaces')!;
    expect(text).not.toContain('sk-secret');
    expect(text).not.toContain('"env"');
    expect(first.store.getState().activeWorkspace().blocks[id]!.env).toEqual({ ANTHROPIC_AUTH_TOKEN: 'sk-secret' });

    const second = createPersistedWorkspaceStore(effects, { storage }).store.getState();
    const block = second.activeWorkspace().blocks[id]!;
    expect(block).toMatchObject({ ptyId: 'p1', status: 'idle', provider: 'zai-glm' });
    expect(block).not.toHaveProperty('statusSince');
    expect(block).not.toHaveProperty('env');
    expect(second.activeWorkspace().maximizedNodeId).toBeNull();
    expect(second.pendingFocus).toBeNull();
  });
});
