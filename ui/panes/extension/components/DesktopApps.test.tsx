// Desktop mode's extension apps in jsdom: which extensions are apps, their
// icons and dock items, the panels they toggle, the media player they
// toggle, and panel size requests taken only from the panel's own frame.

import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { renderWithOverlays } from '../../../test-support/testProgram';
import { afterEach, describe, expect, it } from 'vitest';
import { createDesktopPanelsStore } from '../model/desktopPanels';
import { createExtensionStore } from '../model/extensionStore';
import { createMediaPlayerStore } from '../model/mediaPlayerStore';
import { listed } from '../model/testExtensions';
import { MEDIA_PLAYER_ID } from '../model/types';
import { DesktopAppDockItems, DesktopAppIcons, DesktopAppPanels, type DesktopAppStores } from './DesktopApps';

afterEach(cleanup);

async function setup() {
  const list = [
    listed({ id: 'com.x.clock', name: 'Clock', description: 'Tells the time', surfaces: ['desktop.dock'], panel: { width: 300, height: 200, resizable: false } }),
    listed({ id: MEDIA_PLAYER_ID, name: 'Nimbrel', surfaces: ['desktop.dock'], source: 'resource' }),
    listed({ id: 'com.x.notes', name: 'Notes', surfaces: ['desktop.dock'] }),
    listed({ id: 'com.x.pane-only', name: 'Pane only' }),
    listed({ id: 'com.example.demo', name: 'Demo', surfaces: ['desktop.dock'] }),
  ];
  const extensions = createExtensionStore({ invoke: (async () => list) as never, now: () => 0 });
  await extensions.getState().load();
  const stores: DesktopAppStores = { extensions, panels: createDesktopPanelsStore(), player: createMediaPlayerStore() };
  renderWithOverlays(<><DesktopAppIcons stores={stores} /><div role="toolbar"><DesktopAppDockItems stores={stores} /></div><DesktopAppPanels stores={stores} /></>);
  return stores;
}

const icon = (id: string) => document.querySelector<HTMLElement>(`.zarn-desk-icon[data-app-id="${id}"]`)!;

describe('desktop apps', () => {
  it('shows the dock apps with their tooltips, and toggles a panel or the player', async () => {
    const stores = await setup();
    expect([...document.querySelectorAll('.zarn-desk-icon')].map((e) => e.getAttribute('data-app-id'))).toEqual(['com.x.clock', MEDIA_PLAYER_ID, 'com.x.notes']);
    expect(icon('com.x.clock').getAttribute('title')).toBe('Clock — Tells the time · user');
    expect(icon(MEDIA_PLAYER_ID).getAttribute('title')).toBe('Nimbrel · resource');

    fireEvent.click(icon('com.x.clock'));
    const panel = screen.getByRole('dialog', { name: 'Clock' });
    expect(panel.querySelector('iframe')?.getAttribute('title')).toBe('Clock');
    expect(panel.querySelector('.zarn-ext-panel-grip')).toBeNull();
    expect(icon('com.x.clock').querySelector('.zarn-desk-live.is-on')).toBeTruthy();
    expect(document.querySelector('[role="toolbar"] [data-app-id="com.x.clock"] .zarn-dock-dot')).toBeTruthy();
    fireEvent.click(document.querySelector('[role="toolbar"] [data-app-id="com.x.clock"]')!);
    expect(screen.queryByRole('dialog', { name: 'Clock' })).toBeNull();

    fireEvent.click(icon(MEDIA_PLAYER_ID));
    expect(stores.player.getState()).toMatchObject({ open: true, expanded: true });
    fireEvent.click(icon(MEDIA_PLAYER_ID));
    expect(stores.player.getState()).toMatchObject({ open: true, expanded: false });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  // A frame moved in the document loads its page again, so raising a panel
  // must restack it without moving its element.
  it('raises a pressed panel above the others without moving any panel\'s element', async () => {
    await setup();
    fireEvent.click(icon('com.x.clock'));
    fireEvent.click(icon('com.x.notes'));
    const panel = (name: string) => screen.getByRole('dialog', { name });
    const frames = [panel('Clock').querySelector('iframe'), panel('Notes').querySelector('iframe')];
    const removed: Node[] = [];
    const watcher = new MutationObserver((records) => { for (const r of records) removed.push(...r.removedNodes); });
    watcher.observe(document.body, { childList: true, subtree: true });
    const z = (name: string) => Number(panel(name).style.zIndex);
    expect(z('Notes')).toBeGreaterThan(z('Clock'));
    fireEvent.pointerDown(panel('Clock').querySelector('.zarn-ext-panel-body')!);
    expect(z('Clock')).toBeGreaterThan(z('Notes'));
    fireEvent.pointerDown(panel('Notes').querySelector('.zarn-ext-panel-body')!);
    expect(z('Notes')).toBeGreaterThan(z('Clock'));
    removed.push(...watcher.takeRecords().flatMap((r) => [...r.removedNodes]));
    watcher.disconnect();
    expect(removed).toEqual([]);
    expect([panel('Clock').querySelector('iframe'), panel('Notes').querySelector('iframe')]).toEqual(frames);
  });

  it('resizes a panel on a request from its own frame only, and closes it with ×', async () => {
    const stores = await setup();
    fireEvent.click(icon('com.x.clock'));
    const frame = screen.getByRole('dialog', { name: 'Clock' }).querySelector('iframe')!;
    const before = stores.panels.getState().panels[0]!.rect;
    const send = (source: MessageEventSource | null) =>
      act(() => { window.dispatchEvent(new MessageEvent('message', { data: { type: 'request-resize', width: 100, height: 5000 }, source })); });
    send(window);
    expect(stores.panels.getState().panels[0]!.rect).toEqual(before);
    send(frame.contentWindow);
    expect(stores.panels.getState().panels[0]!.rect).toMatchObject({ width: 240, height: window.innerHeight - 20 });
    fireEvent.click(screen.getByTitle('Close'));
    expect(stores.panels.getState().panels).toEqual([]);
  });
});
