// The pane frame's model: where a dragged pane lands, the live status store
// and its readers, the header's texts, the copy a split makes, enlisting in
// task panes, the shared ticker, and what a workspace sums up.

import { beforeEach, describe, expect, it, vi } from 'vitest';
import { dropZone } from './dropZone';
import { applyEnlistPick, enlistEntries, enlistment, type TaskMembership } from './enlist';
import { copyOfPane, creationFromPick, type LauncherPick } from './launcherPick';
import { awaitingCount, tabOrigin } from './paneAggregates';
import { elapsedText, locationText, originLabel, paneTitle, statusLook, tokenMeter, tokenText } from './paneLook';
import { contextMenuEntries, moreMenuEntries } from './paneMenus';
import { createPaneStatusStore, statusOf, type PaneStatusStore } from '../../base/model/paneStatusStore';
import { shellProgram } from './localShells';
import { createTicker } from '../../base/model/ticker';
import type { Block, Workspace } from './types';

const term = (extra: Partial<Block> = {}): Block => ({ id: 't', kind: 'terminal', title: '', shell: 'bash', ...extra });

describe('drop zone of a dragged pane', () => {
  it.each([
    [0.5, 0.5, 'center'], [0.1, 0.5, 'left'], [0.9, 0.5, 'right'], [0.5, 0.05, 'top'], [0.5, 0.95, 'bottom'],
    // 0.1 from the top is nearer than 0.2 from the left.
    [0.2, 0.1, 'top'],
    [0.1, 0.2, 'left'],
    // Equal distances give top or bottom.
    [0.2, 0.2, 'top'], [0.8, 0.8, 'bottom'], [0.2, 0.8, 'bottom'],
    // The middle box is open: its edge belongs to the sides.
    [0.3, 0.5, 'left'], [0.7, 0.5, 'right'], [0.31, 0.69, 'center'],
  ])('(%d, %d) → %s', (x, y, zone) => {
    expect(dropZone(x, y)).toBe(zone);
  });
});

describe('pane status store', () => {
  let paneStatus: PaneStatusStore;
  beforeEach(() => { paneStatus = createPaneStatusStore(); });
  const telemetryOf = (id: string) => paneStatus.getState().byId[id];

  it('a write equal in all five members leaves the store (and its subscribers) alone', () => {
    const seen = vi.fn();
    paneStatus.getState().setStatus('a', { status: 'thinking', statusSince: 5 });
    const unsubscribe = paneStatus.subscribe(seen);
    paneStatus.getState().setStatus('a', { status: 'thinking' });
    paneStatus.getState().setStatus('a', { statusSince: 5, tokens: undefined });
    paneStatus.getState().setStatus('b', {});
    expect(seen).not.toHaveBeenCalled();
    paneStatus.getState().setStatus('a', { tokens: 1200 });
    expect(seen).toHaveBeenCalledTimes(1);
    unsubscribe();
    expect(telemetryOf('a')).toEqual({ status: 'thinking', statusSince: 5, tokens: 1200 });
  });

  it.each([
    ['the record wins', { status: 'awaiting' }, 'thinking', 'awaiting'],
    ['no record: the block\'s own status', undefined, 'thinking', 'thinking'],
    ['no record, no fallback: idle', undefined, undefined, 'idle'],
    ['a record without a status: the fallback', { tokens: 3 }, 'done', 'done'],
  ])('effective status: %s', (_what, record, fallback, expected) => {
    if (record) paneStatus.getState().setStatus('x', record);
    expect(statusOf(paneStatus.getState().byId, 'x', fallback)).toBe(expected);
  });

  it('clear forgets the record', () => {
    paneStatus.getState().setStatus('a', { status: 'error' });
    paneStatus.getState().clear('a');
    expect(telemetryOf('a')).toBeUndefined();
  });
});

describe('texts of the status chip and the token meter', () => {
  it.each([
    ['thinking', 'THINKING', '#5EE0D7', true], ['awaiting', 'AWAITING', '#F5A623', true], ['speaking', 'SPEAKING', '#E85FC5', true],
    ['done', 'DONE', '#7ED98A', false], ['idle', 'IDLE', '#7C969F', false], ['error', 'ERROR', '#FF6B6B', true],
    ['weird', 'IDLE', '#7C969F', false], [undefined, 'IDLE', '#7C969F', false],
  ])('%s looks %s', (value, label, color, pulse) => {
    expect(statusLook(value)).toMatchObject({ label, color, pulse });
  });

  it.each([[0, '0'], [999, '999'], [1000, '1k'], [1499, '1k'], [1500, '2k'], [25_400, '25k']])('%d tokens → %s', (n, text) => {
    expect(tokenText(n)).toBe(text);
  });

  it.each([[7_000, '0:07'], [0, '0:00'], [59_999, '0:59'], [60_000, '1:00'], [754_000, '12:34'], [-3000, '0:00']])('%d ms → %s', (ms, text) => {
    expect(elapsedText(1_000_000, 1_000_000 + ms)).toBe(text);
  });

  it.each([
    [500, undefined, { fillPercent: 4, warn: false, tooltip: '500 tokens' }],
    [50_000, 100_000, { fillPercent: 50, warn: false, tooltip: '50000 / 100000 tokens' }],
    [80_000, 100_000, { fillPercent: 80, warn: true }],
    [250_000, 100_000, { fillPercent: 100, warn: true }],
    [1, 100_000, { fillPercent: 4 }],
  ])('meter of %d / %s', (tokens, limit, expected) => {
    expect(tokenMeter(tokens, limit)).toMatchObject(expected);
  });
});

describe('header texts', () => {
  it.each<[string, Block, string]>([
    ['a named terminal', term({ title: ' api server ' }), 'api server'],
    ['a shell name gives the folder', term({ title: 'PowerShell', cwd: '/home/me/proj/' }), 'proj'],
    ['the distro gives the folder', term({ title: 'Debian', distro: 'Debian', cwd: 'C:\\src\\zarn\\' }), 'zarn'],
    ['no folder keeps the title', term({ title: 'bash' }), 'bash'],
    ['nothing at all', term({ title: '' }), 'shell'],
    ['other kinds keep their title', { id: 'w', kind: 'web', title: 'bash' }, 'bash'],
  ])('pane title: %s', (_what, block, title) => {
    expect(paneTitle(block)).toBe(title);
  });

  it.each<[string, Block, string]>([
    ['with an agent', term({ shell: 'wsl', distro: 'Ubuntu', agent: 'claude' }), 'LOCAL / Claude Code'],
    ['with an agent and a provider', term({ shell: 'pwsh', agent: 'claude', provider: 'zai-glm' }), 'LOCAL / Claude Code · GLM'],
    ['"none" is no agent', term({ shell: 'pwsh', agent: 'none' }), 'LOCAL'],
  ])('origin label: %s', (_what, block, label) => {
    expect(originLabel(block)).toBe(label);
  });

  // What a stored record shows where pwsh is or is not on the PATH, for the
  // user's $SHELL (the program side of this table is the native one's): the
  // pill names the program that runs, the tag says local, never WIN or WSL.
  const zsh = { local: 'zsh', pwsh: false };
  const withPwsh = { local: 'bash', pwsh: true };
  it.each<[string, { local: string; pwsh: boolean }, string]>([
    ['local', zsh, 'zsh'], ['local', withPwsh, 'bash'],
    ['pwsh', zsh, 'zsh'], ['pwsh', withPwsh, 'pwsh'],
    ['cmd', zsh, 'zsh'], ['cmd', withPwsh, 'bash'],
    ['powershell', zsh, 'zsh'], ['wsl', withPwsh, 'bash'],
    ['bash', zsh, 'bash'], ['fish', withPwsh, 'fish'],
  ])('a %s record with %j runs and shows %s', (kind, shells, program) => {
    expect(shellProgram(kind, shells)).toBe(program);
    for (const title of ['pwsh', 'cmd', program, '']) {
      const block = term({ shell: kind, title, distro: kind === 'wsl' ? 'Ubuntu' : undefined });
      expect(paneTitle(block, { ...shells, distros: [] })).toBe(title === '' ? 'shell' : program);
      expect(originLabel(block)).toBe('LOCAL');
    }
  });

  it.each<[Block, string]>([
    [{ id: 'a', kind: 'web', title: 't', url: 'https://example.org:8443/x?y' }, 'example.org:8443'],
    [{ id: 'a', kind: 'web', title: 't', url: 'not a url' }, 'not a url'],
    [{ id: 'a', kind: 'media', title: 'clip', fileName: 'a.mp4' }, 'a.mp4'],
    [{ id: 'a', kind: 'media', title: 'clip' }, 'clip'],
    [{ id: 'a', kind: 'code', title: 't', rootPath: '/r' }, '/r'],
    [{ id: 'a', kind: 'code', title: 't' }, 'no folder'],
    [{ id: 'a', kind: 'debug', title: 't' }, 'no exe'],
    [term(), '~'],
  ])('location of %j', (block, text) => {
    expect(locationText(block)).toBe(text);
  });
});

describe('menus', () => {
  it.each<[string, Block, boolean, string[]]>([
    ['terminal with a session', term({ ptyId: 'p' }), false, ['Copy', 'Paste', 'Magnify', 'Split right', 'Split down', 'Close']],
    ['terminal without a session has no Paste', term(), true, ['Copy', 'Restore size', 'Split right', 'Split down', 'Close']],
    ['web pane', { id: 'w', kind: 'web', title: '' }, false, ['Magnify', 'Split right', 'Split down', 'Close']],
  ])('context menu of a %s', (_what, block, magnified, labels) => {
    expect(contextMenuEntries(block, magnified).map((e) => e.label)).toEqual(labels);
  });

  it.each<[string, Block, boolean, boolean, string[]]>([
    ['terminal', term(), false, true,
      ['★ Bookmark this location', '⇄ Swap pane…', '⛓ Enlist as task worker', '◑ Set pane color', '⤢ Magnify']],
    ['enlisted terminal', term(), true, true,
      ['★ Bookmark this location', '⇄ Swap pane…', '⛓ Enlisted — manage…', '◑ Set pane color', '⤢ Magnify']],
    ['web pane', { id: 'w', kind: 'web', title: '' }, false, true, ['⇄ Swap pane…', '⤢ Magnify', '▣ Screenshot page']],
    ['terminal with no task queue around', term(), false, false, ['★ Bookmark this location', '⇄ Swap pane…', '◑ Set pane color', '⤢ Magnify']],
  ])('more menu of a %s', (_what, block, enlisted, canEnlist, labels) => {
    expect(moreMenuEntries(block, false, enlisted, canEnlist).map((e) => e.label)).toEqual(labels);
  });
});

describe('the copy a split makes', () => {
  it('a WSL terminal with an agent becomes a plain WSL shell in the same folder, title and colour', () => {
    const block = term({ shell: 'wsl', shellLabel: 'bash', distro: 'Debian', cwd: '/srv', title: 'api', color: '#22d3ee', agent: 'claude', dangerous: true, ptyId: 'p' });
    expect(creationFromPick(copyOfPane(block, 'Ubuntu'))).toEqual({
      kind: 'terminal', shell: 'wsl', shellLabel: 'bash', distro: 'Debian', cwd: '/srv', title: 'api', color: '#22d3ee',
    });
  });

  it.each<[string, Block, object]>([
    ['a WSL terminal without a distro takes the default one', term({ shell: 'wsl', title: 'x' }), { shell: 'wsl', distro: 'Ubuntu' }],
    ['a host terminal keeps its shell, not its agent', term({ shell: 'cmd', cwd: 'C:\\', title: 'x', agent: 'codex', dangerous: true }),
      { kind: 'terminal', shell: 'cmd', shellLabel: 'bash', cwd: 'C:\\', title: 'x' }],
    ['a console keeps its agent', { id: 'c', kind: 'console', title: 'ai', agent: 'claude', provider: 'custom' }, { kind: 'console', shell: 'local', agent: 'claude', provider: 'custom' }],
    ['a web pane keeps its address', { id: 'w', kind: 'web', title: 'w', url: 'https://x.org' }, { kind: 'web', url: 'https://x.org', title: 'w' }],
    ['a debugger keeps program and folder', { id: 'd', kind: 'debug', title: 'd', program: '/bin/x', cwd: '/' }, { kind: 'debug', program: '/bin/x', cwd: '/' }],
  ])('%s', (_what, block, expected) => {
    const record = creationFromPick(copyOfPane(block, 'Ubuntu'));
    expect(record).toMatchObject(expected);
    if (block.kind === 'terminal') expect([record.agent, record.dangerous]).toEqual([undefined, undefined]);
  });

  it.each<[LauncherPick, object]>([
    [{ type: 'runexe', program: '/bin/app', cwd: '/w', title: 'app' }, { kind: 'terminal', shell: 'local', shellLabel: 'bash', runProgram: '/bin/app', cwd: '/w' }],
    [{ type: 'windows', shell: 'cmd', title: 'c', agent: 'codex', dangerous: true }, { kind: 'terminal', shell: 'cmd', shellLabel: 'bash', agent: 'codex', dangerous: true }],
    [{ type: 'tasks', title: 'q', fleet: true }, { kind: 'tasks', fleet: true }],
  ])('launcher pick %j', (pick, expected) => {
    expect(creationFromPick(pick)).toMatchObject(expected);
  });
});

describe('enlisting a terminal', () => {
  // Task panes #1 and #2 and the fleet pane, in tree order.
  const ws: Workspace = {
    id: 'w', name: 'w', maximizedNodeId: null,
    root: { type: 'split', nodeId: 's', direction: 'horizontal', sizes: [25, 25, 25, 25], children: ['t', 'q1', 'fleet', 'q2'].map((id) => ({ type: 'leaf' as const, nodeId: `n-${id}`, blockId: id })) },
    blocks: {
      t: term(), q1: { id: 'q1', kind: 'tasks', title: '' }, q2: { id: 'q2', kind: 'tasks', title: 'build' }, fleet: { id: 'fleet', kind: 'tasks', title: 'f', fleet: true },
    },
  };
  function membership(workers: Record<string, string[]>, fleet: string[]): TaskMembership & { workers: Record<string, string[]>; fleet: string[] } {
    const m = {
      workers, fleet,
      inFleet: (id: string) => m.fleet.includes(id),
      isWorker: (q: string, id: string) => (m.workers[q] ?? []).includes(id),
      toggleFleet: (id: string) => { m.fleet = m.fleet.includes(id) ? m.fleet.filter((x) => x !== id) : [...m.fleet, id]; },
      toggleWorker: (q: string, id: string) => {
        const list = m.workers[q] ?? [];
        m.workers = { ...m.workers, [q]: list.includes(id) ? list.filter((x) => x !== id) : [...list, id] };
      },
      subscribe: () => () => {},
    };
    return m;
  }

  it('lists the fleet, then the task panes other than the fleet pane, numbered', () => {
    const m = membership({ q2: ['t'] }, []);
    expect(enlistEntries(ws, 't', m).map((e) => [e.label, e.ticked])).toEqual([['◇ Fleet', false], ['tasks #1', false], ['build #2', true]]);
  });

  it.each([
    ['picking #2 while a worker of #1 leaves it only in #2, the fleet untouched', { q1: ['t'] }, ['t'], 2, { q1: [], q2: ['t'] }, ['t']],
    ['picking the pane it works for removes it', { q2: ['t'] }, [], 2, { q2: [] }, []],
    ['picking the fleet toggles only the fleet', { q1: ['t'] }, [], 0, { q1: ['t'] }, ['t']],
  ])('%s', (_what, workers, fleet, entryIndex, afterWorkers, afterFleet) => {
    const m = membership(workers, fleet);
    applyEnlistPick(ws, 't', enlistEntries(ws, 't', m)[entryIndex]!, m);
    for (const [q, list] of Object.entries(afterWorkers)) expect(m.workers[q] ?? []).toEqual(list);
    expect(m.fleet).toEqual(afterFleet);
  });

  it.each([
    [{}, [], { enlisted: false, fleetOnly: false }],
    [{}, ['t'], { enlisted: true, fleetOnly: true }],
    [{ q1: ['t'] }, ['t'], { enlisted: true, fleetOnly: false }],
  ])('enlistment with workers %j and fleet %j', (workers, fleet, expected) => {
    expect(enlistment(ws, 't', membership(workers, fleet))).toEqual(expected);
  });
});

describe('the shared ticker', () => {
  function fakeTimers() {
    const running = new Map<number, () => void>();
    let next = 1;
    return {
      running,
      timers: {
        setInterval: (fn: () => void) => { running.set(next, fn); return next++; },
        clearInterval: (h: unknown) => void running.delete(h as number),
      },
      tick: () => [...running.values()].forEach((fn) => fn()),
    };
  }

  it('runs one timer for all listeners, only while there are any, and wakes nobody while the page is hidden', () => {
    const fake = fakeTimers();
    let hidden = false;
    const ticker = createTicker(fake.timers, () => hidden);
    const a = vi.fn();
    const b = vi.fn();
    const offA = ticker.subscribe(a);
    const offB = ticker.subscribe(b);
    expect(fake.running.size).toBe(1);
    fake.tick();
    hidden = true;
    fake.tick();
    expect([a.mock.calls.length, b.mock.calls.length]).toEqual([1, 1]);
    offA();
    offA();
    expect(ticker.running()).toBe(true);
    offB();
    expect(fake.running.size).toBe(0);
    expect(ticker.running()).toBe(false);
  });
});

describe('what a workspace sums up', () => {
  const web: Block = { id: 'w', kind: 'web', title: '' };
  const wsl = term({ id: 'l', shell: 'wsl' });
  const ws: Workspace = {
    id: 'x', name: 'x', maximizedNodeId: null, blocks: { w: web, l: wsl },
    root: { type: 'split', nodeId: 's', direction: 'horizontal', sizes: [50, 50], children: [{ type: 'leaf', nodeId: 'n1', blockId: 'w' }, { type: 'leaf', nodeId: 'n2', blockId: 'l' }] },
  };

  it('counts panes whose effective status is awaiting', () => {
    const blocks = { ...ws.blocks, l: { ...wsl, status: 'awaiting' } };
    expect(awaitingCount({ ...ws, blocks }, {})).toBe(1);
    expect(awaitingCount({ ...ws, blocks }, { l: { status: 'thinking' }, w: { status: 'awaiting' } })).toBe(1);
    expect(awaitingCount(ws, { l: { status: 'awaiting' }, w: { status: 'awaiting' } })).toBe(2);
  });

  it.each([
    ['the active workspace shows its active pane', true, 'l', 'local'],
    ['an inactive one shows its first block', false, 'l', 'web'],
    ['an active pane of another workspace does not count', true, 'elsewhere', 'web'],
  ])('tab origin: %s', (_what, active, activeBlock, origin) => {
    expect(tabOrigin(ws, active, activeBlock)).toBe(origin);
  });

  it('a workspace without blocks is "local"', () => {
    expect(tabOrigin({ ...ws, root: null, blocks: {} }, true, null)).toBe('local');
  });
});
