import { describe, expect, it, vi } from 'vitest';
import type { Block, Workspace } from '../../workspace/model/types';
import { agentSwitchLine, clampSelection, filterItems, paletteItems, type PaletteActions, type PaletteContext } from './paletteItems';

const actions = (): PaletteActions => ({
  setActivePane: vi.fn(), addPane: vi.fn(), newWorkspace: vi.fn(), openBookmarkManager: vi.fn(), openProject: vi.fn(),
  switchAgent: vi.fn(), snapshot: vi.fn(), openLibrary: vi.fn(),
});

const blocks: Record<string, Block> = {
  t1: { id: 't1', kind: 'terminal', title: 'api', shell: 'wsl', distro: 'Debian', agent: 'claude', ptyId: 'p1' },
  w1: { id: 'w1', kind: 'web', title: 'docs' },
};
const ws: Workspace = { id: 'ws', name: 'Main', root: null, blocks, maximizedNodeId: null };

function context(extra: Partial<PaletteContext> = {}): PaletteContext {
  return {
    workspace: ws, activeBlockId: null, defaultDistro: 'Debian', actions: actions(),
    shells: { local: 'bash', pwsh: true, distros: ['Debian'] },
    bookmarks: [{ id: 'b1', name: 'zarn', kind: 'windows', shell: 'bash', cwd: '/src/zarn', agent: '', dangerous: false }],
    ...extra,
  };
}
const ids = (ctx: PaletteContext) => paletteItems(ctx).map((i) => i.id);

describe('palette items', () => {
  it('come in their fixed order, with the parts not built left out', () => {
    expect(ids(context())).toEqual([
      'pane:t1', 'pane:w1', 'ws:local', 'ws:pwsh', 'ws:wsl', 'bookmarks:manage', 'project:b1', 'broadcast', 'tasks:open',
      'code:open', 'console:open', 'snapshot', 'workspaces',
    ]);
    const full = context({
      fleetMembers: 2, vrOn: true,
      actions: { ...actions(), pasteImage: vi.fn(), toggleCommandCenter: vi.fn(), openFleetPane: vi.fn(), toggleVr: vi.fn() },
    });
    expect(ids(full)).toEqual([
      'pane:t1', 'pane:w1', 'ws:local', 'ws:pwsh', 'ws:wsl', 'bookmarks:manage', 'project:b1', 'paste-image', 'broadcast', 'tasks:open',
      'fleet:dispatch', 'command:toggle', 'fleet:open', 'code:open', 'console:open', 'vr:toggle', 'snapshot', 'workspaces',
    ]);
  });

  it('name panes, projects and counts the way the user sees them', () => {
    const items = paletteItems(context({ fleetMembers: 1 }));
    const by = (id: string) => items.find((i) => i.id === id)!;
    expect([by('pane:t1').label, by('pane:t1').hint]).toEqual(['Jump to pane: api', 'LOCAL / Claude Code']);
    expect([by('project:b1').label, by('project:b1').hint]).toEqual(['Open project: zarn', '/src/zarn']);
    expect(by('broadcast').hint).toBe('1 pane(s)');
    expect(by('fleet:dispatch').hint).toBe('1 member');
    expect(paletteItems(context({ fleetMembers: 0 })).find((i) => i.id === 'fleet:dispatch')!.hint)
      .toBe('no fleet members — enroll via ⛓ picker');
    expect(by('snapshot').hint).toBe('Main');
  });

  it.each([
    // [probe status, hint of the VR toggle]
    [null, 'no headset detected'],
    [{ system_name: null, headset_live: false, runtime_installed: true }, 'no headset detected'],
    [{ system_name: null, headset_live: true, runtime_installed: true }, 'headset live'],
    [{ system_name: 'Vive Focus', headset_live: true, runtime_installed: true }, 'Vive Focus'],
  ])('the VR toggle with status %j reads %s', (vrStatus, hint) => {
    const toggleVr = vi.fn();
    const item = paletteItems(context({ vrStatus, vrOn: vrStatus === null, actions: { ...actions(), toggleVr } }))
      .find((i) => i.id === 'vr:toggle')!;
    expect([item.label, item.hint, item.dot]).toEqual(['VR mode: toggle (Preview)', hint, '#FF4DD2']);
    if (item.run.kind === 'action') item.run.action();
    expect(toggleVr).toHaveBeenCalledOnce();
  });

  it.each([
    // [probe status, VR mode on, listed]
    [null, false, false],
    [{ system_name: null, headset_live: false, runtime_installed: false }, false, false],
    [{ system_name: null, headset_live: false, runtime_installed: true }, false, true],
    [{ system_name: null, headset_live: false, runtime_installed: false }, true, true],
    [null, true, true],
  ])('the VR toggle with status %j and the mode on: %s is listed: %s', (vrStatus, vrOn, listed) => {
    expect(ids(context({ vrStatus, vrOn, actions: { ...actions(), toggleVr: vi.fn() } })).includes('vr:toggle')).toBe(listed);
  });

  it('offer agent switches only for an active terminal of this workspace, without its current agent', () => {
    const agents = (activeBlockId: string | null) => ids(context({ activeBlockId })).filter((id) => id.startsWith('agent:'));
    expect(agents(null)).toEqual([]);
    expect(agents('w1')).toEqual([]);
    expect(agents('elsewhere')).toEqual([]);
    const offered = agents('t1');
    expect(offered).not.toContain('agent:claude');
    expect(offered).not.toContain('agent:none');
    expect(offered).toContain('agent:codex');
  });

  it('run their own action', () => {
    const ctx = context();
    const items = paletteItems(ctx);
    const run = (id: string) => {
      const item = items.find((i) => i.id === id)!;
      if (item.run.kind === 'action') item.run.action();
      return item.run;
    };
    run('pane:w1');
    expect(ctx.actions.setActivePane).toHaveBeenCalledWith('w1');
    run('ws:wsl');
    expect(ctx.actions.newWorkspace).toHaveBeenCalledWith('Debian',
      { kind: 'terminal', shell: 'wsl', shellLabel: 'bash', distro: 'Debian', title: 'Debian' });
    run('code:open');
    expect(ctx.actions.addPane).toHaveBeenCalledWith({ kind: 'code', title: 'code' });
    expect(run('broadcast')).toEqual({ kind: 'mode', mode: 'broadcast' });
  });
});

describe('filtering and selection', () => {
  const items = paletteItems(context({ fleetMembers: 0, actions: { ...actions(), openFleetPane: vi.fn() } }));
  it.each([
    { query: 'fleet', want: ['fleet:dispatch', 'fleet:open'] },
    { query: '  PANE: ', want: ['pane:t1', 'pane:w1'] },
    { query: '/src/zarn', want: ['project:b1'] },
    { query: 'library', want: ['workspaces'] },
    { query: 'nothing like this', want: [] },
    { query: '', want: items.map((i) => i.id) },
  ])('"$query"', ({ query, want }) => expect(filterItems(items, query).map((i) => i.id)).toEqual(want));

  it.each([
    { index: 5, length: 3, want: 2 },
    { index: -1, length: 3, want: 0 },
    { index: 1, length: 3, want: 1 },
    { index: 4, length: 0, want: 0 },
  ])('selection $index in $length rows → $want', ({ index, length, want }) => expect(clampSelection(index, length)).toBe(want));
});

describe('switching agent', () => {
  it('types the agent command ended as the shell takes a line', () => {
    expect(agentSwitchLine(blocks.t1!, 'codex')).toBe('codex\n');
    expect(agentSwitchLine({ ...blocks.t1!, shell: 'pwsh' }, 'codex')).toBe('codex\r');
    expect(agentSwitchLine(blocks.t1!, 'none')).toBeNull();
  });
});
