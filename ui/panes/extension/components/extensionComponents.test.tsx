// The extension frame, the pane body, the status bar's popup and the
// catalog browser in jsdom, over a real store whose native calls answer
// from a small table.

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { renderWithOverlays } from '../../../test-support/testProgram';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createExtensionStore } from '../model/extensionStore';
import { listed } from '../model/testExtensions';
import type { ExtensionInfo } from '../model/types';
import { CatalogBrowser } from './CatalogBrowser';
import { ExtensionFrame } from './ExtensionFrame';
import { ExtensionPaneBody } from './ExtensionPane';
import { ExtensionsMenu } from './ExtensionsMenu';

afterEach(cleanup);

interface Native {
  extensions: ExtensionInfo[];
  catalogUrl?: string;
  catalog?: string;
  install?: (args: Record<string, unknown>) => unknown;
}

function storeOver(native: Native) {
  const calls: string[] = [];
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    calls.push(cmd);
    switch (cmd) {
      case 'list_extensions': return native.extensions;
      case 'ext_catalog_url': return native.catalogUrl ?? 'http://127.0.0.1:9/index.json';
      case 'ext_fetch_catalog': return native.catalog ?? '{"extensions":[]}';
      case 'ext_install': return native.install?.(args ?? {}) ?? null;
      case 'ext_remove':
        native.extensions = native.extensions.filter((e) => e.id !== args?.id);
        return null;
      default: throw new Error(`unexpected ${cmd}`);
    }
  });
  return { store: createExtensionStore({ invoke: invoke as never, now: () => 0 }), calls };
}

describe('ExtensionFrame', () => {
  it('runs the entry page sandboxed with the allowances its permissions ask for', () => {
    renderWithOverlays(<ExtensionFrame extension={listed({ id: 'com.x.demo', name: 'Demo', entry: 'pages\\main.html', permissions: ['embeds', 'clipboard'] })} />);
    const frame = screen.getByTitle('Demo');
    expect(frame.getAttribute('src')).toBe('zarnext://com.x.demo/com.x.demo/pages/main.html?v=1.0.0');
    expect(frame.getAttribute('sandbox')).toBe('allow-scripts allow-same-origin');
    expect(frame.getAttribute('allow')).toBe('clipboard-read; clipboard-write; autoplay; encrypted-media');
  });

  it('has no allow attribute without permissions, and shows why when there is no entry', () => {
    const { unmount } = renderWithOverlays(<ExtensionFrame extension={listed({ id: 'com.x.plain', name: 'Plain' })} />);
    expect(screen.getByTitle('Plain').hasAttribute('allow')).toBe(false);
    expect(screen.getByTitle('Plain').getAttribute('sandbox')).toBe('allow-scripts');
    unmount();
    renderWithOverlays(<ExtensionFrame extension={listed({ id: 'com.x.none', entry: '' })} />);
    expect(screen.getByRole('status').textContent).toBe('This extension has no entry point.');
  });
});

describe('the extension pane', () => {
  it('shows the not-installed message until the extension is listed, then its page, and again after removal', async () => {
    const native: Native = { extensions: [listed({ id: 'com.example.hello', name: 'Hello' })] };
    const { store } = storeOver(native);
    renderWithOverlays(<ExtensionPaneBody store={store} extId="com.example.hello" />);
    expect(screen.getByRole('status').textContent).toBe('Extension “com.example.hello” isn’t installed or didn’t load.');
    await act(() => store.getState().load());
    expect(screen.getByTitle('Hello').getAttribute('src')).toContain('?v=1.0.0');
    native.extensions = [listed({ id: 'com.example.hello', name: 'Hello', version: '1.1.0' })];
    await act(() => store.getState().load());
    expect(screen.getByTitle('Hello').getAttribute('src')).toContain('?v=1.1.0');
    await act(() => store.getState().remove('com.example.hello'));
    expect(screen.getByRole('status').textContent).toMatch(/isn’t installed/);
  });
});

describe('the extensions popup', () => {
  it('lists the valid, non-sample extensions, opens one, and leads to the catalog', async () => {
    const native: Native = { extensions: [listed({ id: 'com.x.notes', name: 'Notes', description: 'Quick notes' }),
      listed({ id: 'com.example.hello', name: 'Hello' }), listed({ id: 'com.x.bad', name: 'Bad', valid: false })] };
    const { store } = storeOver(native);
    const opened: string[] = [];
    const onClose = vi.fn();
    const { overlays } = renderWithOverlays(<ExtensionsMenu store={store} onOpen={(e) => opened.push(e.id)} onClose={onClose} />);
    expect(overlays.getState().count).toBe(1);
    const notes = await screen.findByRole('menuitem', { name: /Notes/ });
    expect(notes.getAttribute('title')).toBe('Quick notes');
    expect(screen.queryByText('Hello')).toBeNull();
    expect(screen.queryByText('Bad')).toBeNull();
    fireEvent.click(notes);
    expect(opened).toEqual(['com.x.notes']);
    fireEvent.click(screen.getByRole('menuitem', { name: /Get extensions/ }));
    expect(store.getState().browserOpen).toBe(true);
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('says so when there is nothing, and closes on Escape and on a press outside from the next tick on', async () => {
    vi.useFakeTimers();
    try {
      const { store } = storeOver({ extensions: [] });
      const onClose = vi.fn();
      renderWithOverlays(<><button type="button">elsewhere</button><ExtensionsMenu store={store} onOpen={() => {}} onClose={onClose} /></>);
      await act(async () => { await Promise.resolve(); });
      expect(screen.getByText('No extensions installed yet.')).toBeTruthy();
      fireEvent.mouseDown(screen.getByText('elsewhere'));
      expect(onClose).not.toHaveBeenCalled();
      act(() => { vi.advanceTimersByTime(1); });
      fireEvent.mouseDown(screen.getByText('elsewhere'));
      expect(onClose).toHaveBeenCalledTimes(1);
      fireEvent.keyDown(document, { key: 'Escape' });
      expect(onClose).toHaveBeenCalledTimes(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

const CATALOG = JSON.stringify({
  extensions: [
    { id: 'com.x.notes', name: 'Notes', version: '1.10.0', url: 'http://h/notes.zip', sha256: 'aa', permissions: ['clipboard'], size: 2048 },
    { id: 'com.x.timer', name: 'Timer', version: '1.0.0', url: 'http://h/timer.zip', sha256: 'bb', author: 'Ann', description: 'Counts down' },
    { id: 'com.x.bundled', name: 'Bundled', version: '1.0.0', url: 'http://h/b.zip' },
  ],
});

describe('the catalog browser', () => {
  it('shows cards by install state with their chips, sizes, errors and busy texts', async () => {
    let release: () => void = () => {};
    const native: Native = {
      catalog: CATALOG,
      extensions: [listed({ id: 'com.x.notes', name: 'Notes', version: '1.9.9' }), listed({ id: 'com.x.bundled', name: 'Bundled', source: 'resource' })],
      install: (args) => {
        if (args.id === 'com.x.timer') return new Promise<void>((resolve) => { release = resolve; });
        throw 'checksum mismatch — refusing to install (expected aa, got cc)';
      },
    };
    const { store } = storeOver(native);
    store.getState().setBrowserOpen(true);
    renderWithOverlays(<CatalogBrowser store={store} onOpenPane={() => {}} onOpenFolder={() => {}} />);
    await screen.findByText('Timer');
    expect(screen.getByRole('tab', { name: 'Browse · 3' })).toBeTruthy();
    expect(screen.getByRole('tab', { name: /Installed · 2/ }).querySelector('.zarn-ext-badge')?.textContent).toBe('1▲');

    const card = (id: string) => within(document.querySelector<HTMLElement>(`[data-ext-id="${id}"]`)!);
    expect(card('com.x.notes').getByText('⚿ clipboard').getAttribute('title')).toBe('Can read and write your clipboard');
    expect(card('com.x.notes').getByText('2 KB')).toBeTruthy();
    expect(card('com.x.timer').getByText('sandboxed')).toBeTruthy();
    expect(card('com.x.timer').getByText('v1.0.0 · Ann')).toBeTruthy();
    expect(card('com.x.bundled').getByText('✓ Installed')).toBeTruthy();
    expect(card('com.x.bundled').queryByRole('button')).toBeNull();

    fireEvent.click(card('com.x.notes').getByRole('button', { name: 'Update ▲' }));
    expect(await card('com.x.notes').findByRole('alert')).toHaveProperty('textContent', 'checksum mismatch — refusing to install (expected aa, got cc)');

    fireEvent.click(card('com.x.timer').getByRole('button', { name: 'Install' }));
    expect(card('com.x.timer').getByRole('button', { name: 'Installing…' })).toHaveProperty('disabled', true);
    expect(card('com.x.timer').getByRole('progressbar')).toBeTruthy();
    native.extensions = [...native.extensions, listed({ id: 'com.x.timer', name: 'Timer' })];
    await act(async () => { release(); });
    expect(await card('com.x.timer').findByRole('button', { name: 'Remove' })).toBeTruthy();
    expect(card('com.x.timer').queryByRole('progressbar')).toBeNull();
  });

  it('filters both tabs, and the Installed tab opens, updates and removes', async () => {
    const native: Native = {
      catalog: CATALOG,
      extensions: [listed({ id: 'com.x.notes', name: 'Notes', version: '1.9.9' }), listed({ id: 'com.x.side', name: 'Side' }),
        listed({ id: 'com.x.bundled', name: 'Bundled', source: 'resource' }), listed({ id: 'com.example.hello', name: 'Hello' })],
    };
    const { store, calls } = storeOver(native);
    const opened: string[] = [];
    store.getState().setBrowserOpen(true);
    renderWithOverlays(<CatalogBrowser store={store} onOpenPane={(e) => opened.push(e.id)} onOpenFolder={() => {}} />);
    await screen.findByText('Timer');
    fireEvent.change(screen.getByPlaceholderText('Search…'), { target: { value: ' COUNTS ' } });
    expect(screen.queryByText('Notes')).toBeNull();
    expect(screen.getByText('Timer')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('Search…'), { target: { value: '' } });

    fireEvent.click(screen.getByRole('tab', { name: /Installed/ }));
    const row = (id: string) => within(document.querySelector<HTMLElement>(`[data-ext-id="${id}"]`)!);
    expect(document.querySelector('[data-ext-id="com.example.hello"]')).toBeNull();
    expect(row('com.x.side').getByText('side-loaded')).toBeTruthy();
    expect(row('com.x.bundled').getByText('resource')).toBeTruthy();
    expect(row('com.x.bundled').getByTitle('Bundled — not removable')).toBeTruthy();
    expect(row('com.x.notes').getByRole('button', { name: 'Update ▲' })).toBeTruthy();
    fireEvent.click(row('com.x.notes').getByRole('button', { name: 'Open' }));
    expect(opened).toEqual(['com.x.notes']);
    expect(store.getState().browserOpen).toBe(false);
    fireEvent.click(row('com.x.side').getByRole('button', { name: 'Remove Side' }));
    await vi.waitFor(() => expect(document.querySelector('[data-ext-id="com.x.side"]')).toBeNull());
    expect(calls).toContain('ext_remove');
  });

  it('says when there is no catalog, and offers a retry when it cannot be reached', async () => {
    const none = storeOver({ extensions: [], catalogUrl: '' });
    const { unmount } = renderWithOverlays(<CatalogBrowser store={none.store} onOpenPane={() => {}} onOpenFolder={() => {}} />);
    expect(await screen.findByText('No catalog configured.')).toBeTruthy();
    expect(none.calls).not.toContain('ext_fetch_catalog');
    unmount();

    const native: Native = { extensions: [], catalog: 'not json at all' };
    const broken = storeOver(native);
    renderWithOverlays(<CatalogBrowser store={broken.store} onOpenPane={() => {}} onOpenFolder={() => {}} />);
    expect(await screen.findByText('Couldn’t reach the catalog.')).toBeTruthy();
    native.catalog = CATALOG;
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('Timer')).toBeTruthy();
  });

  it('closes on Escape and on the backdrop, not on a press inside', async () => {
    const { store } = storeOver({ extensions: [] });
    store.getState().setBrowserOpen(true);
    const { container } = renderWithOverlays(<CatalogBrowser store={store} onOpenPane={() => {}} onOpenFolder={() => {}} />);
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(store.getState().browserOpen).toBe(true);
    fireEvent.mouseDown(container.querySelector('.zarn-ext-backdrop')!);
    expect(store.getState().browserOpen).toBe(false);
    store.getState().setBrowserOpen(true);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(store.getState().browserOpen).toBe(false);
  });
});
