// On Linux, with no WSL distribution (wsl_list answers []): the screens a
// user meets first name what runs. No WSL, Windows, WIN, PowerShell or cmd
// on the start screen, in the pane header, the palette, the launcher, the
// bookmark dialog or Settings → Harnesses; PowerShell only where a real
// pwsh is on the PATH.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';

let fake: FakeNative;
let previousStores: { flushPendingWrites(): boolean } | undefined;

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

async function mount(shells: { local: string; pwsh: boolean }) {
  fake = createFakeNative({
    pty_list: () => [],
    'plugin:app|version': () => '1.1.1',
    'plugin:window|is_maximized': () => false,
    wsl_list: () => [],
    local_shells: () => shells,
    list_harnesses: () => [
      { id: 'claude', windows: true, wsl: false, authed: false },
      { id: 'codex', windows: true, wsl: false, authed: true },
    ],
    pty_spawn: () => 'pty-1',
  });
  localStorage.setItem('zarnholt-settings', JSON.stringify({ state: { needsWelcome: false }, version: 2 }));
  vi.resetModules();
  const { MainView } = await import('./MainView');
  const stores = await import('../../state/stores');
  const { localShells } = await import('../../workspace/model/localShells');
  previousStores = stores;
  render(<MainView />);
  await waitFor(() => expect(screen.queryByText('RESTORING SESSIONS…')).toBeNull());
  await waitFor(() => expect(localShells.getState().local).toBe(shells.local));
  return stores;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  previousStores?.flushPendingWrites();
  previousStores = undefined;
  fake?.uninstall();
});

describe('labels on Linux without WSL', () => {
  it.each([
    ['zsh without pwsh', { local: 'zsh', pwsh: false }, []],
    ['bash with a real pwsh', { local: 'bash', pwsh: true }, ['PowerShell']],
  ])('%s', async (_what, shells, allowed) => {
    const seen: Record<string, string[]> = {};
    const look = (where: string) => { seen[where] = hostWords(); };
    await mount(shells);
    const { bookmarkDialog } = await import('../../bookmarks/model/bookmarkDialog');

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

    act(() => bookmarkDialog.getState().openNew({}));
    expect(await screen.findByRole('dialog', { name: 'New bookmark' }, { timeout: 15_000 })).toBeTruthy();
    look('bookmark dialog');
    fireEvent.click(screen.getByText('Cancel'));

    const { settingsRequest } = await import('../../base/model/uiFlags');
    act(() => settingsRequest.getState().openSettings('harnesses'));
    expect(await screen.findByRole('heading', { name: 'HARNESSES' }, { timeout: 15_000 })).toBeTruthy();
    await screen.findByText('Claude Code');
    expect(screen.getByText(/checked on the PATH Zarn was started with/)).toBeTruthy();
    look('harnesses');

    const expected = Object.fromEntries(Object.keys(seen).map((where) => [where, [] as string[]]));
    if (allowed.length) for (const where of ['start screen', 'palette', 'launcher', 'bookmark dialog']) expected[where] = allowed;
    expect(seen).toEqual(expected);
  }, 60_000);
});
