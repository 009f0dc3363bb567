// The pane frames and the layout renderer in jsdom against a real workspace
// store: magnifying and closing, frames that survive tree changes, the
// context menu, dragging a pane by its header, the status chip's time, the
// header popups and the folder button.

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { leaf, split, workspaceHarness } from '../../test-support/workspaceHarness';
import type { ProgramStores } from '../../state/stores';
import { leaves } from '../model/layout';
import type { TaskMembership } from '../model/enlist';
import type { RegisteredTerminal } from '../../base/model/terminalRegistry';
import type { Block } from '../model/types';
import { registerPaneBody, type PaneBodyProps } from './paneSlots';

// A terminal body that counts its mounts and keeps a value in its own state,
// as real panes keep unsaved work.
let mounts = 0;
function CountingBody({ block }: PaneBodyProps) {
  const [value] = useState(() => { mounts += 1; return `state-of-${block.id}`; });
  return <div data-testid={`body-${block.id}`}>{value}</div>;
}
registerPaneBody('terminal', CountingBody);

const term = (id: string, extra: Partial<Block> = {}): Block => ({ id, kind: 'terminal', title: id, shell: 'bash', ...extra });
const toastTexts = ({ program }: { program: ProgramStores }) => program.toasts.getState().toasts.map((t) => t.message);
let fake: FakeNative;

beforeEach(() => {
  mounts = 0;
  fake = createFakeNative();
});
afterEach(() => {
  cleanup();
  fake.uninstall();
  vi.useRealTimers();
});

const header = (pane: HTMLElement) => pane.querySelector<HTMLElement>('.zarn-pane-header')!;
const body = (pane: HTMLElement) => pane.querySelector<HTMLElement>('.zarn-pane-body')!;

describe('magnifying', () => {
  it('a magnified pane closed leaves no "MAXIMIZED" behind', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    fireEvent.click(within(h.pane('a')!).getByTitle('Maximize block'));
    expect(screen.getByText('MAXIMIZED')).toBeTruthy();
    expect(document.querySelector('.zarn-magnified .zarn-pane-slot')).not.toBeNull();
    expect(document.querySelector('.zarn-pane-host.is-magnified [data-block-id="a"]')).not.toBeNull();
    fireEvent.click(within(h.pane('a')!).getByTitle('Close block'));
    expect(screen.queryByText('MAXIMIZED')).toBeNull();
    expect(document.querySelector('.zarn-magnified')).toBeNull();
    expect(h.active().maximizedNodeId).toBeNull();
    expect(h.stopped).toEqual(['a']);
  });

  it('a magnification naming no pane of the tree shows no placeholder', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    act(() => h.store.getState().toggleMaximize('no-such-node'));
    expect(screen.queryByText('MAXIMIZED')).toBeNull();
    expect(h.pane('a')).not.toBeNull();
  });

  it('magnifying, restoring, splitting and moving never remount a pane', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    expect(mounts).toBe(2);
    fireEvent.click(within(h.pane('a')!).getByTitle('Maximize block'));
    fireEvent.click(within(h.pane('a')!).getByTitle('Restore size'));
    act(() => void h.store.getState().splitBlock('n-a', 'vertical', { kind: 'web', title: 'w' }));
    act(() => h.store.getState().moveLeaf('n-b', 'n-a', 'center'));
    act(() => h.store.getState().moveLeafToRoot('n-a', 'left'));
    expect(mounts).toBe(2);
    expect(screen.getByTestId('body-a').textContent).toBe('state-of-a');
  });

  // A moved iframe loads its page again, so a pane's host element must stay
  // where it is through every layout change.
  it('magnifying, splitting, closing a sibling and swapping never move a pane\'s element', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    const hostOfA = h.pane('a')!.parentElement!;
    const parent = hostOfA.parentElement;
    const removed: Node[] = [];
    const watcher = new MutationObserver((records) => { for (const r of records) removed.push(...r.removedNodes); });
    watcher.observe(document.body, { childList: true, subtree: true });
    const moves = () => { watcher.takeRecords().forEach((r) => removed.push(...r.removedNodes)); return removed.filter((n) => n.contains(h.pane('a'))); };
    fireEvent.click(within(h.pane('a')!).getByTitle('Maximize block'));
    fireEvent.click(within(h.pane('a')!).getByTitle('Restore size'));
    act(() => void h.store.getState().splitBlock('n-a', 'vertical', { kind: 'terminal', title: 'c', shell: 'bash' }));
    fireEvent.click(within(h.pane('b')!).getByTitle('Close block'));
    act(() => h.store.getState().moveLeaf('n-a', leaves(h.active().root!).find((l) => l.blockId !== 'a')!.nodeId, 'center'));
    expect(moves()).toEqual([]);
    expect(h.pane('a')!.parentElement).toBe(hostOfA);
    expect(hostOfA.parentElement).toBe(parent);
    expect(hostOfA.hidden).toBe(false);
    watcher.disconnect();
  });

  it('a leaf whose block is missing says so', () => {
    workspaceHarness(split('horizontal', [leaf('a'), leaf('ghost')]), { a: term('a') });
    expect(screen.getByText('missing block')).toBeTruthy();
  });
});

describe('the context menu', () => {
  const openMenu = (pane: HTMLElement) => fireEvent.contextMenu(body(pane), { clientX: 50, clientY: 60 });

  it('"Split right" of a WSL terminal with an agent opens a plain WSL shell in the same folder, title and colour', () => {
    const a = term('a', { shell: 'wsl', shellLabel: 'bash', distro: 'Debian', cwd: '/srv/app', title: 'app', color: '#34d399', agent: 'claude', dangerous: true });
    const h = workspaceHarness(leaf('a'), { a });
    openMenu(h.pane('a')!);
    expect(screen.getAllByRole('menuitem').map((m) => m.textContent)).toEqual(['Copy', 'Magnify', 'Split right', 'Split down', 'Close']);
    fireEvent.click(screen.getByText('Split right'));
    const root = h.active().root!;
    expect(root).toMatchObject({ type: 'split', direction: 'horizontal' });
    const copy = h.active().blocks[leaves(root)[1]!.blockId]!;
    expect(copy).toEqual({ id: copy.id, kind: 'terminal', title: 'app', shell: 'wsl', shellLabel: 'bash', distro: 'Debian', cwd: '/srv/app', color: '#34d399' });
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it.each([
    ['nothing selected', '  ', null, 'Nothing selected'],
    ['a selection is copied', 'hello', () => null, 'Copied'],
    ['the clipboard refuses', 'hello', () => Promise.reject('no clipboard'), 'Copy failed'],
  ])('"Copy": %s', async (_what, selection, handler, toast) => {
    if (handler) fake.handle('clipboard_write_text', handler);
    const h = workspaceHarness(leaf('a'), { a: term('a') });
    h.program.terminals.register('a', { getSelection: () => selection } as RegisteredTerminal);
    openMenu(h.pane('a')!);
    fireEvent.click(screen.getByText('Copy'));
    await vi.waitFor(() => expect(toastTexts(h)).toEqual([toast]));
    expect(fake.callsOf('clipboard_write_text')).toEqual(handler ? [{ text: selection }] : []);
  });

  it.each<[string, () => unknown, string[], string[]]>([
    ['the text, with plain line ends', () => 'ls\r\npwd\r\n', ['ls\npwd\n'], []],
    ['no text on the clipboard writes nothing', () => null, [], []],
    ['empty text writes nothing', () => '', [], []],
    ['an unreadable clipboard says so', () => Promise.reject('no clipboard'), [], ['Paste failed']],
  ])('"Paste": %s', async (_what, clipboard, written, toasts) => {
    fake.handle('pty_write', () => null);
    fake.handle('clipboard_read_text', clipboard);
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const h = workspaceHarness(leaf('a'), { a: term('a', { ptyId: 'p7' }) });
    openMenu(h.pane('a')!);
    fireEvent.click(screen.getByText('Paste'));
    await vi.waitFor(() => expect(fake.callsOf('clipboard_read_text')).toHaveLength(1));
    await vi.waitFor(() => expect(toastTexts(h)).toEqual(toasts));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fake.callsOf('pty_write').map((call) => call.data)).toEqual(written);
    expect(errors.mock.calls.length > 0).toBe(toasts.length > 0);
    errors.mockRestore();
  });

  it('"Close" stops the pane and right click anywhere closes the menu', () => {
    const h = workspaceHarness(split('vertical', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    openMenu(h.pane('b')!);
    fireEvent.contextMenu(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
    openMenu(h.pane('b')!);
    fireEvent.click(screen.getByText('Close'));
    expect(h.stopped).toEqual(['b']);
    expect(h.active().root).toEqual(leaf('a'));
  });
});

describe('dragging a pane by its header', () => {
  function dragOnto(from: HTMLElement, to: HTMLElement, fx: number, fy: number) {
    fireEvent.mouseDown(header(from), { button: 0 });
    const overlay = to.querySelector<HTMLElement>('.zarn-drop-overlay')!;
    overlay.getBoundingClientRect = () => ({ left: 0, top: 0, width: 100, height: 100, right: 100, bottom: 100, x: 0, y: 0, toJSON: () => ({}) });
    fireEvent.mouseMove(overlay, { clientX: fx * 100, clientY: fy * 100 });
    return overlay;
  }

  it('the middle of another pane swaps the two, with "SWAP" shown', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b'), leaf('c')]), { a: term('a'), b: term('b'), c: term('c') });
    const overlay = dragOnto(h.pane('a')!, h.pane('c')!, 0.5, 0.5);
    expect(h.pane('a')!.className).toContain('is-dragging');
    expect(within(overlay).getByText('SWAP')).toBeTruthy();
    expect(h.pane('a')!.querySelector('.zarn-drop-overlay')).toBeNull();
    fireEvent.mouseUp(overlay, { button: 0, clientX: 50, clientY: 50 });
    expect(leaves(h.active().root).map((l) => l.blockId)).toEqual(['c', 'b', 'a']);
    expect(h.program.paneDrag.getState().draggingNodeId).toBeNull();
  });

  it('a side of another pane drops beside it', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    const overlay = dragOnto(h.pane('a')!, h.pane('b')!, 0.5, 0.9);
    expect(within(overlay).getByText('DROP · BOTTOM')).toBeTruthy();
    fireEvent.mouseUp(overlay, { button: 0, clientX: 50, clientY: 90 });
    expect(h.active().root).toMatchObject({ type: 'split', direction: 'vertical', children: [{ blockId: 'b' }, { blockId: 'a' }] });
  });

  it('an edge strip moves the pane to the root on that side', () => {
    const h = workspaceHarness(split('vertical', [leaf('a'), split('horizontal', [leaf('b'), leaf('c')])]), { a: term('a'), b: term('b'), c: term('c') });
    fireEvent.mouseDown(header(h.pane('c')!), { button: 0 });
    expect(screen.getAllByText(/^NEW · /).map((e) => e.textContent)).toEqual(['NEW · LEFT', 'NEW · RIGHT', 'NEW · TOP', 'NEW · BOTTOM']);
    fireEvent.mouseUp(screen.getByText('NEW · LEFT').parentElement!, { button: 0 });
    expect(h.active().root).toMatchObject({ type: 'split', direction: 'horizontal', children: [{ blockId: 'c' }, { type: 'split' }] });
    expect(screen.queryByText('NEW · LEFT')).toBeNull();
  });

  it.each([
    ['a press on a header button', (p: HTMLElement) => fireEvent.mouseDown(within(p).getByTitle('Split down'), { button: 0 })],
    ['a right-button press', (p: HTMLElement) => fireEvent.mouseDown(header(p), { button: 2 })],
  ])('%s starts no drag', (_what, press) => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    press(h.pane('a')!);
    expect(h.program.paneDrag.getState().draggingNodeId).toBeNull();
  });

  it('a right click on the drop overlay only stops the drag', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    const overlay = dragOnto(h.pane('a')!, h.pane('b')!, 0.5, 0.5);
    fireEvent.contextMenu(overlay);
    expect(h.program.paneDrag.getState().draggingNodeId).toBeNull();
    expect(leaves(h.active().root).map((l) => l.blockId)).toEqual(['a', 'b']);
  });
});

describe('the status chip', () => {
  it.each([
    ['thinking for seven seconds', { status: 'thinking', statusSince: 1_000_000 }, 'THINKING · 0:07'],
    ['an idle pane shows no time', { status: 'idle', statusSince: 1_000_000 }, 'IDLE'],
    ['done does not pulse, so no time', { status: 'done', statusSince: 1_000_000 }, 'DONE'],
    ['an unknown status is idle', { status: 'weird' }, 'IDLE'],
  ])('%s', (_what, record, text) => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    vi.setSystemTime(1_000_000);
    const h = workspaceHarness(leaf('a'), { a: term('a') });
    act(() => h.program.paneStatus.getState().setStatus('a', record));
    act(() => { vi.advanceTimersByTime(7000); });
    expect(h.pane('a')!.querySelector('.zarn-status-chip')!.textContent).toBe(text);
  });
});

describe('header popups and buttons', () => {
  it('the quick bookmark of a terminal with a folder adds it and sets the pane colour', () => {
    const h = workspaceHarness(leaf('a'), { a: term('a', { cwd: '/srv/a', title: 'api' }) });
    fireEvent.click(within(h.pane('a')!).getByTitle('More… (bookmark, swap, enlist, color, magnify)'));
    fireEvent.click(screen.getByText('★ Bookmark this location'));
    const popup = screen.getByRole('dialog', { name: 'Bookmark' });
    fireEvent.click(within(popup).getByText('Claude'));
    fireEvent.click(within(popup).getByTitle('#a855f7'));
    fireEvent.click(within(popup).getByText('Save'));
    expect(h.bookmarks.getState().bookmarks).toMatchObject([{ name: 'api', kind: 'windows', shell: 'bash', cwd: '/srv/a', agent: 'claude', dangerous: false, color: '#a855f7' }]);
    expect(h.active().blocks.a!.color).toBe('#a855f7');
  });

  it('the quick bookmark of a terminal without a folder opens the full dialog instead', () => {
    const h = workspaceHarness(leaf('a'), { a: term('a', { title: 'api' }) });
    fireEvent.click(within(h.pane('a')!).getByTitle('More… (bookmark, swap, enlist, color, magnify)'));
    fireEvent.click(screen.getByText('★ Bookmark this location'));
    fireEvent.keyDown(screen.getByPlaceholderText('Name…'), { key: 'Enter' });
    expect(h.bookmarks.getState().bookmarks).toEqual([]);
    expect(h.program.bookmarkDialog.getState().request).toMatchObject({ mode: 'new', seed: { name: 'api', cwd: '' } });
  });

  it('a right click on the pill picks the pane colour; "✕" clears it', () => {
    const h = workspaceHarness(leaf('a'), { a: term('a') });
    fireEvent.contextMenu(h.pane('a')!.querySelector('.zarn-pane-pill')!, { clientX: 10, clientY: 10 });
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Pill color' })).getByTitle('#fbbf24'));
    expect(h.active().blocks.a!.color).toBe('#fbbf24');
    expect(screen.queryByRole('dialog', { name: 'Pill color' })).toBeNull();
    fireEvent.contextMenu(h.pane('a')!.querySelector('.zarn-pane-pill')!, { clientX: 10, clientY: 10 });
    fireEvent.click(screen.getByTitle('Default (source color)'));
    expect(h.active().blocks.a!.color).toBeUndefined();
  });

  it('the folder button opens the folder; a failure says why', async () => {
    fake.handle('open_path', () => Promise.reject('no file manager'));
    const h = workspaceHarness(leaf('a'), { a: term('a', { cwd: '/srv/a', shell: 'wsl', distro: 'Debian' }) });
    const folder = h.pane('a')!.querySelector<HTMLElement>('.zarn-pane-location')!;
    expect(folder.title).toBe('/srv/a\nOpen in file manager');
    fireEvent.click(folder);
    await vi.waitFor(() => expect(toastTexts(h)).toEqual(["Couldn't open folder: no file manager"]));
    expect(fake.callsOf('open_path')).toEqual([{ path: '/srv/a', shell: 'wsl', distro: 'Debian' }]);
  });

  it('a press anywhere on a pane makes it the active one', () => {
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('b')]), { a: term('a'), b: term('b') });
    fireEvent.mouseDown(body(h.pane('b')!));
    expect(h.pane('b')!.className).toContain('is-active');
    expect(h.pane('a')!.className).not.toContain('is-active');
  });

  it('an enlisted terminal shows "⛓"; its popup lists the fleet and the task panes and toggles membership', () => {
    let fleet = ['a'];
    const listeners = new Set<() => void>();
    const membership: TaskMembership = {
      inFleet: (id) => fleet.includes(id),
      isWorker: () => false,
      toggleFleet: (id) => { fleet = fleet.includes(id) ? fleet.filter((x) => x !== id) : [...fleet, id]; listeners.forEach((l) => l()); },
      toggleWorker: () => {},
      subscribe: (l) => { listeners.add(l); return () => void listeners.delete(l); },
    };
    const h = workspaceHarness(split('horizontal', [leaf('a'), leaf('q')]), { a: term('a'), q: { id: 'q', kind: 'tasks', title: 'queue' } },
      { env: { membership } });
    fireEvent.click(within(h.pane('a')!).getByTitle('Enlisted in the Fleet — click to manage'));
    fireEvent.click(screen.getByText('⛓ Enlisted — manage…'));
    const popup = screen.getByRole('menu', { name: 'Pull from' });
    expect(within(popup).getAllByRole('menuitemcheckbox').map((e) => [e.textContent, e.getAttribute('aria-checked')]))
      .toEqual([['✓◇ Fleetany workspace', 'true'], ['queue #1', 'false']]);
    fireEvent.click(within(popup).getByText('◇ Fleet'));
    expect(fleet).toEqual([]);
    expect(within(h.pane('a')!).queryByTitle(/Enlisted/)).toBeNull();
  });
});
