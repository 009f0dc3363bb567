// The main view's look against stored settings: the theme on the document
// element, the pane look attributes, the backdrop cycle key, and the tab
// strip in the title bar.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshMainView } from '../../test-support/freshMainView';
import { createFakeNative, type FakeNative } from '../../ipc/fake';

let fake: FakeNative;
let stores: { flushPendingWrites(): boolean } | undefined;

async function mount(stored: Record<string, object> = {}) {
  fake = createFakeNative({ pty_list: () => [], 'plugin:app|version': () => '1.1.1', 'plugin:window|is_maximized': () => false });
  localStorage.setItem('zarnholt-settings', JSON.stringify({ state: { needsWelcome: false }, version: 2 }));
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, JSON.stringify(value));
  vi.resetModules();
  const { program: s, element } = await freshMainView();
  stores = s;
  render(element);
  await waitFor(() => expect(screen.queryByText('RESTORING SESSIONS…')).toBeNull());
  return s;
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});
afterEach(() => {
  cleanup();
  stores?.flushPendingWrites();
  fake?.uninstall();
});

const root = () => document.documentElement;

describe('the look of the main view', () => {
  it('applies the stored theme and follows a change of theme', async () => {
    const { themeStore } = await mount({ 'zarnholt-theme': { state: { themeId: 'nord', customThemes: [] }, version: 2 } });
    expect(root().style.getPropertyValue('--accent-cyan')).toBe('136 192 208');
    act(() => themeStore.getState().setTheme('gruvbox'));
    expect(root().style.getPropertyValue('--accent-cyan')).toBe('142 192 124');
    expect(root().style.getPropertyValue('--ink-900')).toBe('40 40 40');
  });

  it('an unknown stored theme applies the first built-in', async () => {
    await mount({ 'zarnholt-theme': { state: { themeId: 'gone', customThemes: [] }, version: 2 } });
    expect(root().style.getPropertyValue('--accent-cyan')).toBe('94 232 255');
  });

  it('puts the pane look on the document element', async () => {
    const { wallpaperStore } = await mount();
    expect([root().classList.contains('panes-solid'), root().style.getPropertyValue('--pane-bg-alpha'), root().getAttribute('data-borderfx')])
      .toEqual([false, '0.15', 'off']);
    act(() => wallpaperStore.getState().update({ frostedPanes: false, paneOpacity: 0.5, borderFx: 'strobe', borderFxSpectrum: true }));
    expect([root().classList.contains('panes-solid'), root().style.getPropertyValue('--pane-bg-alpha'), root().getAttribute('data-borderfx'),
      root().hasAttribute('data-borderfx-spectrum')]).toEqual([true, '0.5', 'strobe', true]);
    act(() => wallpaperStore.getState().update({ borderFx: 'off' }));
    expect(root().hasAttribute('data-borderfx-spectrum')).toBe(false);
  });

  it('says how frosted panes blur: a still copy over the image, live over a moving layer', async () => {
    const { wallpaperStore } = await mount();
    const steps: [object, string][] = [
      [{}, 'image'],
      [{ animationOn: true }, 'live'],
      [{ animationOn: false, videoOn: true }, 'live'],
      [{ videoOn: false, imageOn: false }, 'plain'],
      [{ frostedPanes: false }, 'off'],
    ];
    for (const [change, frost] of steps) {
      act(() => wallpaperStore.getState().update(change));
      expect(root().getAttribute('data-frost')).toBe(frost);
    }
  });

  it('Ctrl+Shift+M cycles the backdrop through its four states and back', async () => {
    const { wallpaperStore } = await mount();
    const seen: string[] = [];
    for (let i = 0; i < 4; i += 1) {
      fireEvent.keyDown(document.body, { key: 'M', ctrlKey: true, shiftKey: true });
      const s = wallpaperStore.getState();
      seen.push(`${s.videoOn ? 'video' : ''}+${s.animationOn ? 'anim' : ''}+${s.imageOn ? 'image' : ''}`);
    }
    expect(seen).toEqual(['+anim+image', 'video++image', 'video+anim+image', '++image']);
  });

  it('shows the tab strip, and "+" opens "Workspace 2"', async () => {
    const { workspaceStore } = await mount();
    fireEvent.click(screen.getByTitle('New workspace'));
    expect(workspaceStore.getState().workspaces.map((w) => w.name)).toEqual(['Default', 'Workspace 2']);
    expect(screen.getByText('Workspace 2').closest('.zarn-tab')!.className).toContain('is-active');
  });

  it('the status bar button opens the backdrop panel, and the library button the library', async () => {
    await mount();
    fireEvent.click(screen.getByTitle('Backdrop (image / video / animation / scanlines)'));
    // Both load the first time they open.
    expect(await screen.findByRole('dialog', { name: 'Backdrop' }, { timeout: 15_000 })).toBeTruthy();
    fireEvent.click(screen.getByTitle('Save / open workspaces'));
    expect(await screen.findByText('▣ WORKSPACES', undefined, { timeout: 15_000 })).toBeTruthy();
  });
});
