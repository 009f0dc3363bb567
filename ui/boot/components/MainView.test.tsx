// The main view against the fake native table: the session restore at
// mount, the window buttons, the gauges, the zoom keys, the flush before
// Close, and the labels a Linux user without WSL meets. Each test loads
// fresh stores from the local storage it prepared.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshMainView } from '../../test-support/freshMainView';
import { createFakeNative, type FakeHandler, type FakeNative } from '../../ipc/fake';

let fake: FakeNative;
// The stores of the test before: their pending writes are flushed before the
// next test prepares its storage, so no late write lands in it.
let previousStores: { flushPendingWrites(): boolean } | undefined;

const term = (id: string, extra: object = {}) => ({ id, kind: 'terminal', title: id, shell: 'bash', ...extra });
function storedWorkspaces(blocks: Record<string, object>) {
  const ids = Object.keys(blocks);
  const root = ids.length === 1
    ? { type: 'leaf', nodeId: `n-${ids[0]}`, blockId: ids[0] }
    : { type: 'split', nodeId: 'r', direction: 'horizontal', sizes: ids.map(() => 100 / ids.length),
        children: ids.map((id) => ({ type: 'leaf', nodeId: `n-${id}`, blockId: id })) };
  localStorage.setItem('zarnholt-workspaces', JSON.stringify({
    state: { workspaces: [{ id: 'w1', name: 'One', root, blocks, maximizedNodeId: null }], activeWorkspaceId: 'w1' },
    version: 2,
  }));
}

async function mount(handlers: Record<string, FakeHandler> = {}) {
  fake = createFakeNative({
    'pty_list': () => [],
    'plugin:app|version': () => '1.1.1',
    'plugin:window|is_maximized': () => false,
    // An empty keyring: a refused read is said in an alert of its own.
    'secret_provider_keys_get': () => ({ keys: {}, store: 'secret-service' }),
    ...handlers,
  });
  localStorage.setItem('zarnholt-settings', JSON.stringify({ state: { needsWelcome: false }, version: 2 }));
  vi.resetModules();
  const { program: stores, element } = await freshMainView();
  previousStores = stores;
  render(element);
  await waitFor(() => expect(screen.queryByText('RESTORING SESSIONS…')).toBeNull());
  return stores;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  previousStores?.flushPendingWrites();
  previousStores = undefined;
  fake?.uninstall();
});

describe('session restore at mount', () => {
  it.each([
    // [what, live sessions, stored blocks, dialog text or null, session ids left]
    ['no live session and two agent panes: the dialog counts 2 panes', [],
      { a: term('a', { agent: 'claude', ptyId: 'p1' }), b: term('b', { agent: 'codex' }), c: term('c', { agent: 'none' }) },
      '2 agent panes can relaunch', { a: undefined, b: undefined, c: undefined }],
    ['one agent pane: "pane"', [], { a: term('a', { agent: 'claude' }) }, '1 agent pane can relaunch', { a: undefined }],
    ['one live session: no dialog, only the stale session id goes', [{ id: 'live' }],
      { a: term('a', { agent: 'claude', ptyId: 'live' }), b: term('b', { agent: 'claude', ptyId: 'gone' }) },
      null, { a: 'live', b: undefined }],
  ])('%s', async (_what, live, blocks, dialog, left) => {
    storedWorkspaces(blocks);
    const { workspaceStore } = await mount({ pty_list: () => live });
    if (dialog) expect(screen.getByText(new RegExp(dialog))).toBeTruthy();
    else expect(screen.queryByText('PREVIOUS SESSION')).toBeNull();
    const ws = workspaceStore.getState().activeWorkspace();
    expect(Object.fromEntries(Object.entries(ws.blocks).map(([id, b]) => [id, b.ptyId]))).toEqual(left);
  });

  it('"Skip for now" leaves one blank workspace', async () => {
    storedWorkspaces({ a: term('a', { agent: 'claude' }) });
    const { workspaceStore } = await mount();
    fireEvent.click(screen.getByText('Skip for now — start with a blank workspace'));
    expect(screen.queryByText('PREVIOUS SESSION')).toBeNull();
    expect(workspaceStore.getState().workspaces).toMatchObject([{ name: 'Default', root: null }]);
  });

  it.each([
    // [what, asked by the entry and answered before the mount, restoring text in the first render]
    ['answered before the mount: the view is built once, with the panes', true, false],
    ['asked at the mount: "RESTORING SESSIONS…" until the answer', false, true],
  ])('live sessions %s', async (_what, early, restoringFirst) => {
    storedWorkspaces({ a: term('a', { ptyId: 'p' }) });
    fake = createFakeNative({ 'pty_list': () => [{ id: 'p' }], 'plugin:app|version': () => '1.1.1' });
    localStorage.setItem('zarnholt-settings', JSON.stringify({ state: { needsWelcome: false }, version: 2 }));
    vi.resetModules();
    if (early) {
      const { liveSessionsAtStart } = await import('../startAnswers');
      liveSessionsAtStart.start();
      await vi.waitFor(() => expect(fake.calls.map((c) => c.cmd)).toContain('pty_list'));
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    const { program, element } = await freshMainView();
    previousStores = program;
    // Every element the view put in the document, even if gone by now.
    const ever = new Set<Element>();
    const note = (n: Node) => { if (n instanceof Element) [n, ...n.querySelectorAll('*')].forEach((e) => ever.add(e)); };
    const observer = new MutationObserver((records) => {
      for (const r of records) {
        r.addedNodes.forEach(note);
        r.removedNodes.forEach(note);
      }
    });
    observer.observe(document.body, { childList: true, subtree: true });
    render(element);
    expect(screen.queryByText('RESTORING SESSIONS…') !== null).toBe(restoringFirst);
    await waitFor(() => expect(document.querySelector('[data-block-id="a"]')).not.toBeNull());
    observer.disconnect();
    expect([...ever].some((e) => e.classList.contains('zarn-restoring'))).toBe(restoringFirst);
    expect([...ever].filter((e) => e.classList.contains('zarn-main'))).toHaveLength(1);
    expect(fake.calls.filter((c) => c.cmd === 'pty_list')).toHaveLength(1);
  });

  it('survives a program whose commands are not there yet', async () => {
    storedWorkspaces({ a: term('a', { ptyId: 'p' }) });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    fake = createFakeNative();
    vi.resetModules();
    const { program, element } = await freshMainView();
    previousStores = program;
    render(element);
    await waitFor(() => expect(screen.queryByText('RESTORING SESSIONS…')).toBeNull());
    expect(document.querySelector('[data-block-id="a"]')).not.toBeNull();
    expect(fake.calls.map((c) => c.cmd)).toEqual(expect.arrayContaining(['pty_list', 'wsl_list', 'secret_provider_keys_get']));
    expect(warn).toHaveBeenCalled();
  });
});

describe('title bar', () => {
  it('reads the maximized state at mount and after each resize, and drives the window buttons', async () => {
    let maximized = false;
    await mount({
      'plugin:window|is_maximized': () => maximized,
      'plugin:window|minimize': () => null,
      'plugin:window|toggle_maximize': () => null,
    });
    expect(await screen.findByText('v1.1.1')).toBeTruthy();
    expect(screen.getByTitle('Maximize')).toBeTruthy();
    maximized = true;
    await act(async () => fake.emitNative('zarn://resize', { width: 1920, height: 1080 }));
    expect(await screen.findByTitle('Restore')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Minimize'));
    fireEvent.click(screen.getByTitle('Restore'));
    expect(fake.calls.map((c) => c.cmd)).toEqual(expect.arrayContaining(['plugin:window|minimize', 'plugin:window|toggle_maximize']));
    expect(document.querySelector('.zarn-titlebar')!.hasAttribute('data-zarn-drag-region')).toBe(true);
  });

  it('Close writes the last workspace change before asking the window to close', async () => {
    const seenAtClose: boolean[] = [];
    const { workspaceStore } = await mount({
      'plugin:window|close': () => void seenAtClose.push((localStorage.getItem('zarnholt-workspaces') ?? '').includes('fresh')),
    });
    act(() => void workspaceStore.getState().addRootBlock({ kind: 'terminal', title: 'fresh', shell: 'bash' }));
    expect(localStorage.getItem('zarnholt-workspaces') ?? '').not.toContain('fresh');
    fireEvent.click(screen.getByTitle('Close'));
    await waitFor(() => expect(seenAtClose).toEqual([true]));
  });
});

describe('status bar gauges', () => {
  it.each([
    // [what, handler, CPU, GPU, RAM, group tooltip]
    ['a reply with gpu null', () => ({ cpu: 12.4, ram: 61, gpu: null }), '12%', '—', '61%', 'System utilization'],
    ['no metrics command', undefined, '—', '—', '—', 'System metrics — needs backend build'],
  ])('%s', async (_what, handler, cpu, gpu, ram, tooltip) => {
    await mount(handler ? { system_metrics: handler } : {});
    const value = (label: string) => document.querySelector(`[data-gauge="${label}"] .zarn-gauge-value`)?.textContent;
    await waitFor(() => expect(value('CPU')).toBe(cpu));
    expect([value('GPU'), value('RAM')]).toEqual([gpu, ram]);
    expect(document.querySelector('.zarn-gauges')!.getAttribute('title')).toBe(tooltip);
  });
});

describe('zoom keys', () => {
  it.each([
    // [keys pressed, zoom sent last]
    [[{ key: '=', ctrlKey: true }], 1.1],
    [[{ key: '+', ctrlKey: true, shiftKey: true }, { key: '+', ctrlKey: true, shiftKey: true }], 1.2],
    [[{ key: '-', ctrlKey: true }], 0.9],
    [[{ key: '=', ctrlKey: true }, { key: '0', ctrlKey: true }], 1],
  ])('%j sets the web view zoom to %d', async (keys, zoom) => {
    await mount({ 'plugin:webview|set_webview_zoom': () => null });
    const typed = vi.fn();
    const input = document.createElement('textarea');
    document.body.append(input);
    input.addEventListener('keydown', typed);
    for (const k of keys) fireEvent.keyDown(input, k);
    const sent = fake.callsOf('plugin:webview|set_webview_zoom');
    expect(sent[sent.length - 1]).toEqual({ value: zoom });
    expect(typed).not.toHaveBeenCalled();
  });
});

describe('files dropped onto a terminal', () => {
  it.each([
    // [what, block under the pointer, WSL distributions, dropped paths, pty_write expected]
    ['a WSL terminal gets quoted /mnt paths and a blank', term('a', { shell: 'wsl', ptyId: 'p1' }), ['Ubuntu'],
      ['C:\\Users\\Ann\\My Docs\\a.png', 'D:\\b.txt'], { id: 'p1', data: "'/mnt/c/Users/Ann/My Docs/a.png' /mnt/d/b.txt " }],
    ['a WSL terminal without WSL runs the local shell: names as they stand', term('a', { shell: 'wsl', ptyId: 'p1' }), [],
      ['/tmp/a\\b.png'], { id: 'p1', data: "'/tmp/a\\b.png' " }],
    ['a host terminal gets a name with $( ) single-quoted', term('a', { ptyId: 'p1' }), [],
      ['/tmp/$(touch x) y.png'], { id: 'p1', data: "'/tmp/$(touch x) y.png' " }],
    ['a name with a newline is refused', term('a', { ptyId: 'p1' }), [], ['/tmp/a\nrm -rf ~'], null],
    ['a terminal without a session only becomes active', term('a'), [], ['/tmp/a'], null],
    ['a web pane takes nothing', { id: 'a', kind: 'web', title: 'w' }, [], ['/tmp/a'], null],
  ])('%s', async (_what, block, distros, paths, written) => {
    storedWorkspaces({ a: block });
    await mount({ pty_list: () => [{ id: 'p1' }], pty_write: () => null, wsl_list: () => distros });
    const pane = document.querySelector<HTMLElement>('[data-block-id="a"]')!;
    document.elementFromPoint = () => pane;
    await act(async () => fake.emitNative('zarn://drag-drop', { type: 'over', position: { x: 10, y: 10 }, paths: [] }));
    expect(pane.classList.contains('zarn-drop-target')).toBe(block.kind === 'terminal');
    await act(async () => fake.emitNative('zarn://drag-drop', { type: 'drop', position: { x: 10, y: 10 }, paths }));
    expect(pane.classList.contains('zarn-drop-target')).toBe(false);
    expect(fake.callsOf('pty_write')).toEqual(written ? [written] : []);
    if (block.kind === 'terminal') expect(pane.classList.contains('is-active')).toBe(true);
    if (paths[0]!.includes('\n')) expect(screen.getByRole('alert').textContent).toContain('control character');
  });
});

describe('settings screen', () => {
  it('opens from the logo, lands on a requested section, and closing ends the request', async () => {
    const { settingsRequest, flags } = await mount({ list_harnesses: () => [] });
    fireEvent.click(screen.getByTitle('Theme settings'));
    // The screen's chunk loads the first time it is asked for.
    expect(await screen.findByRole('heading', { name: 'APPEARANCE' }, { timeout: 15_000 })).toBeTruthy();
    expect(flags.getState().modalOpen).toBe(true);
    act(() => settingsRequest.getState().openSettings('harnesses'));
    expect(await screen.findByRole('heading', { name: 'HARNESSES' })).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Settings' })).toBeNull());
    expect([settingsRequest.getState().request, flags.getState().modalOpen]).toEqual([null, false]);
  });

  it('a harness sign-in opens a terminal pane for the agent in the active workspace', async () => {
    const { workspaceStore, settingsRequest } = await mount({
      list_harnesses: () => [{ id: 'codex', windows: true, wsl: false, authed: false }],
      pty_spawn: () => 'pty-1',
    });
    act(() => settingsRequest.getState().openSettings('harnesses'));
    fireEvent.click(await screen.findByRole('button', { name: 'SIGN IN' }, { timeout: 15_000 }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Settings' })).toBeNull());
    const blocks = Object.values(workspaceStore.getState().workspaces[0]!.blocks);
    expect(blocks.map((b) => [b.kind, b.title, b.shell, b.shellLabel, b.agent])).toContainEqual(
      ['terminal', 'Codex sign-in', 'local', 'bash', 'codex']);
  });
});

describe('screens a start does not show', () => {
  const bookmark = { id: 'b1', name: 'src', kind: 'windows', shell: 'pwsh', cwd: '/p/src', agent: 'none', dangerous: false };
  const click = (title: string) => () => fireEvent.click(screen.getByTitle(title));
  const perfKey = () => fireEvent.keyDown(window, { key: 'P', ctrlKey: true, shiftKey: true });
  // A chunk's first import compiles it, slow on a loaded machine.
  const slow = { timeout: 15_000 };
  it.each([
    // [screen, the clicks or keys that open it, what shows once its chunk has loaded]
    ['workspace library', [click('Save / open workspaces')], () => screen.findByRole('dialog', { name: 'Workspaces' }, slow)],
    ['bookmark manager', [click('Bookmarks & folders')], () => screen.findByRole('dialog', { name: 'Bookmarks' }, slow)],
    ['bookmark editor', [click('Bookmarks & folders'), async () => fireEvent.click(await screen.findByTitle('Edit bookmark', undefined, slow))],
      () => screen.findByRole('dialog', { name: 'Edit bookmark' }, slow)],
    ['backdrop panel', [click('Backdrop (image / video / animation / scanlines)')], () => screen.findByRole('dialog', { name: 'Backdrop' }, slow)],
    ['extensions menu', [click('Extensions')], () => screen.findByRole('menu', { name: 'Extensions' }, slow)],
    ['extension catalog', [click('Extensions'), async () => fireEvent.click(await screen.findByText('Get extensions…', undefined, slow))],
      () => screen.findByRole('dialog', { name: 'Extensions' }, slow)],
    ['performance overlay', [perfKey], () => waitFor(() => expect(document.querySelector('.zarn-perf')).not.toBeNull(), slow)],
    ['custom theme editor', [click('Theme settings'), async () => fireEvent.click(await screen.findByText('Custom theme', undefined, slow))],
      () => screen.findByRole('dialog', { name: 'Custom theme' }, slow)],
  ])('the %s loads when it is opened', async (_screen, steps, shown) => {
    localStorage.setItem('zarnholt-bookmarks', JSON.stringify({ state: { bookmarks: [bookmark], folders: [] }, version: 2 }));
    await mount({ list_harnesses: () => [], extension_list: () => [], app_diag: () => ({}) });
    for (const step of steps) await step();
    expect(await shown()).toBeTruthy();
  }, 60_000);
});

// On Linux, with no WSL distribution (wsl_list answers []): the screens a
// user meets first name what runs. No WSL, Windows, WIN, PowerShell or cmd
// on the start screen, in the pane header, the palette, the launcher, the
// bookmark dialog or Settings → Harnesses; PowerShell only where a real
// pwsh is on the PATH.
const HOST_WORDS = /\b(WSL|Windows|WIN|PowerShell|pwsh|cmd|Command Prompt)\b/g;

// The words of the host side in what the user sees: texts, tooltips,
// placeholders and labels.
function hostWords(): string[] {
  // Text node by text node: the page's text run together would glue words.
  const texts: string[] = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node.textContent ?? '');
  for (const el of document.body.querySelectorAll('[title], [placeholder], [aria-label]')) {
    for (const name of ['title', 'placeholder', 'aria-label']) texts.push(el.getAttribute(name) ?? '');
  }
  return [...new Set(texts.join('\n').match(HOST_WORDS) ?? [])].sort();
}

describe('labels on Linux without WSL', () => {
  it.each([
    ['zsh without pwsh', { local: 'zsh', pwsh: false }, []],
    ['bash with a real pwsh', { local: 'bash', pwsh: true }, ['PowerShell']],
  ])('%s', async (_what, shells, allowed) => {
    const seen: Record<string, string[]> = {};
    const look = (where: string) => { seen[where] = hostWords(); };
    const program = await mount({
      wsl_list: () => [],
      local_shells: () => shells,
      list_harnesses: () => [
        { id: 'claude', windows: true, wsl: false, authed: false },
        { id: 'codex', windows: true, wsl: false, authed: true },
      ],
      pty_spawn: () => 'pty-1',
    });
    const { localShells } = await import('../../workspace/model/localShells');
    await waitFor(() => expect(localShells.getState().local).toBe(shells.local));

    const quick = await screen.findByText(`▸ ${shells.local}`);
    look('start screen');
    fireEvent.click(quick);
    const header = await waitFor(() => {
      const found = document.querySelector('.zarn-pane-header');
      expect(found).not.toBeNull();
      return found!;
    });
    expect(header.textContent).toContain(shells.local);
    expect(header.textContent).toContain('LOCAL');
    look('pane header');

    fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    expect(await screen.findByText(`New workspace: ${shells.local}`, {}, { timeout: 15_000 })).toBeTruthy();
    look('palette');
    fireEvent.keyDown(document.activeElement ?? window, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByText(`New workspace: ${shells.local}`)).toBeNull());

    fireEvent.click(screen.getByTitle('Split right'));
    const launcherShell = await screen.findByRole('region', { name: 'LOCAL' }, { timeout: 15_000 });
    expect(launcherShell.textContent).toContain(shells.local);
    look('launcher');
    fireEvent.keyDown(document, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('region', { name: 'LOCAL' })).toBeNull());

    act(() => program.bookmarkDialog.getState().openNew({}));
    expect(await screen.findByRole('dialog', { name: 'New bookmark' }, { timeout: 15_000 })).toBeTruthy();
    look('bookmark dialog');
    fireEvent.click(screen.getByText('Cancel'));

    act(() => program.settingsRequest.getState().openSettings('harnesses'));
    expect(await screen.findByRole('heading', { name: 'HARNESSES' }, { timeout: 15_000 })).toBeTruthy();
    await screen.findByText('Claude Code');
    expect(screen.getByText(/checked on the PATH Zarn was started with/)).toBeTruthy();
    look('harnesses');

    const expected = Object.fromEntries(Object.keys(seen).map((where) => [where, [] as string[]]));
    if (allowed.length) for (const where of ['start screen', 'palette', 'launcher', 'bookmark dialog']) expected[where] = allowed;
    expect(seen).toEqual(expected);
  }, 60_000);
});

describe('an extension\'s download', () => {
  it('is told in a toast: what was saved where, or why not; a malformed report says nothing', async () => {
    const program = await mount();
    await waitFor(() => expect(fake.listenerCount('main-view:download')).toBe(1));
    const toasts = () => program.toasts.getState().toasts.map((t) => [t.kind, t.message]);
    act(() => fake.emitNative('main-view:download', { from: 'com.x.a', name: 'x' }));
    act(() => fake.emitNative('main-view:download', { from: 'com.x.a', name: 'a.txt', path: '/home/u/Documents/a.txt', error: null }));
    act(() => fake.emitNative('main-view:download', { from: 'com.x.a', name: 'b.txt', path: null, error: 'No space left' }));
    expect(toasts()).toEqual([
      ['success', 'Saved “a.txt” to /home/u/Documents/a.txt'],
      ['error', '“b.txt” was not saved: No space left'],
    ]);
  });
});
