import { describe, expect, it } from 'vitest';
import { applyResizeRequest, dragTo, initialPanelRect, isResizeRequest, resizeTo } from './panelGeometry';
import { createMediaPlayerStore, playerMode, playerRequest } from './mediaPlayerStore';
import { createDesktopPanelsStore, desktopAppsOf } from './desktopPanels';
import { listed } from './testExtensions';
import type { ExtensionInfo } from './types';

describe('floating panel geometry', () => {
  it.each([
    ['a manifest panel of 800 × 900 on 1280 × 720', { width: 800, height: 900 }, 0, { width: 1280, height: 720 }, { x: 240, y: 55, width: 800, height: 610 }],
    ['the default size, centred', null, 0, { width: 1280, height: 1000 }, { x: 460, y: 273, width: 360, height: 454 }],
    ['the third panel, cascaded', null, 2, { width: 1280, height: 1000 }, { x: 520, y: 333, width: 360, height: 454 }],
    ['the seventh panel starts the cascade again', null, 6, { width: 1280, height: 1000 }, { x: 460, y: 273, width: 360, height: 454 }],
    ['a narrow window: 94 % wide, the left bound wins', { width: 2000, height: 100 }, 5, { width: 200, height: 300 }, { x: 8, y: 158, width: 188, height: 134 }],
  ])('%s', (_name, panel, index, win, expected) => {
    const rect = initialPanelRect(panel, index, win);
    expect({ ...rect, x: Math.round(rect.x), y: Math.round(rect.y), width: Math.round(rect.width) }).toEqual(expected);
  });

  const rect = { x: 100, y: 100, width: 400, height: 300 };
  it.each([
    [{ type: 'request-resize', height: 5000 }, { width: 400, height: 980 }],
    [{ type: 'request-resize', width: 100 }, { width: 240, height: 300 }],
    [{ type: 'request-resize', width: 5000, height: 10 }, { width: 1264, height: 120 }],
    [{ type: 'request-resize', width: '600', height: Number.NaN }, { width: 400, height: 300 }],
  ])('request %o on 1280 × 1000 gives %o', (request, size) => {
    if (!isResizeRequest(request)) throw new Error('not a resize request');
    expect(applyResizeRequest(rect, request, { width: 1280, height: 1000 })).toEqual({ x: 100, y: 100, ...size });
  });

  it('keeps drags and resizes within their limits', () => {
    expect(isResizeRequest({ type: 'resize' })).toBe(false);
    expect(dragTo(rect, -50, 0)).toMatchObject({ x: 2, y: 38 });
    expect(resizeTo(rect, 10, 10)).toMatchObject({ width: 280, height: 220 });
  });
});

describe('media player', () => {
  it('toggles open and expanded, and only close closes', () => {
    const store = createMediaPlayerStore();
    store.getState().toggle();
    expect(store.getState()).toMatchObject({ open: true, expanded: true });
    store.getState().toggle();
    expect(store.getState()).toMatchObject({ open: true, expanded: false });
    store.getState().toggle();
    expect(store.getState()).toMatchObject({ open: true, expanded: true });
    store.getState().setAudio(true, 2);
    store.getState().close();
    expect(store.getState()).toMatchObject({ open: false, expanded: false, playing: false, count: 0 });
  });

  it.each([[true, false, 'full'], [true, true, 'full'], [false, true, 'mini'], [false, false, 'bar']] as const)(
    'expanded %s in desktop mode %s is %s', (expanded, desktop, mode) => expect(playerMode(expanded, desktop)).toBe(mode),
  );

  it.each([
    [{ source: 'nimbrel', type: 'audio-state', playing: true, count: 3 }, { type: 'audio-state', playing: true, count: 3 }],
    [{ source: 'nimbrel', type: 'audio-state', playing: true }, { type: 'audio-state', playing: true, count: 0 }],
    [{ source: 'nimbrel', type: 'request-expand' }, { type: 'request-expand' }],
    [{ source: 'nimbrel', type: 'request-collapse' }, { type: 'request-collapse' }],
    [{ source: 'other', type: 'request-expand' }, null],
    [{ source: 'nimbrel', type: 'something' }, null],
    ['nimbrel', null],
  ])('message %o is %o', (data, expected) => expect(playerRequest(data)).toEqual(expected));
});

describe('the open panels', () => {
  const app = (id: string, extra: Partial<ExtensionInfo> = {}) => listed({ id, surfaces: ['desktop.dock'], ...extra });
  const win = { width: 1280, height: 1000 };

  it('lists as apps only valid, non-sample extensions for the dock', () => {
    const list = [app('com.x.a'), app('com.example.b'), app('com.x.c', { valid: false }), listed({ id: 'com.x.d' })];
    expect(desktopAppsOf(list).map((e) => e.id)).toEqual(['com.x.a']);
  });

  it('toggles, cascades, raises and keeps the record it opened with', () => {
    const store = createDesktopPanelsStore();
    store.getState().toggle(app('com.x.a'), win);
    store.getState().toggle(app('com.x.b', { panel: { width: 500, height: 300, resizable: false } }), win);
    const [a, b] = store.getState().panels;
    expect(b!.rect.x - a!.rect.x).toBe(30 + (360 - 500) / 2);
    expect(b!.rect).toMatchObject({ width: 500, height: 334 });
    expect(store.getState().panels.map((p) => [p.extension.id, p.z])).toEqual([['com.x.a', 1], ['com.x.b', 2]]);
    store.getState().raise('com.x.a');
    expect(store.getState().panels.map((p) => [p.extension.id, p.z])).toEqual([['com.x.a', 3], ['com.x.b', 2]]);
    const raised = store.getState().panels;
    store.getState().raise('com.x.a');
    expect(store.getState().panels).toBe(raised);
    store.getState().request('com.x.b', { type: 'request-resize', height: 5000 }, win);
    expect(store.getState().panels[1]!.rect.height).toBe(980);
    store.getState().toggle(app('com.x.a', { version: '9' }), win);
    expect(store.getState().panels.map((p) => p.extension.id)).toEqual(['com.x.b']);
    expect(store.getState().panels[0]!.extension.panel.resizable).toBe(false);
  });
});
