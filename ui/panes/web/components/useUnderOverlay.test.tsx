// Which browser panes count as covered, in jsdom with boxes taken from the
// elements' inline places: two panes side by side, and the page's real
// overlays opened over them (a floating extension panel, a notification,
// a menu, a dialog). A popup, menu or dialog covers every pane; a panel or
// notice covers only a pane it is drawn over, the cover follows it as it
// moves, and it ends when the overlay closes.

import { act, cleanup, render } from '@testing-library/react';
import { useRef, type ReactNode } from 'react';
import { createStore } from 'zustand/vanilla';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Menu } from '../../../base/components/Menu';
import { coversPane } from '../../../base/model/overlays';
import { Toasts } from '../../../boot/components/Toasts';
import { ResumeDialog } from '../../../boot/components/ResumeDialog';
import { testProgram, WithProgram } from '../../../test-support/testProgram';
import type { ProgramStores } from '../../../state/stores';
import { WorkspaceEnvContext, type WorkspaceEnv } from '../../../workspace/components/workspaceContext';
import { createDesktopPanelsStore } from '../../extension/model/desktopPanels';
import { createExtensionStore } from '../../extension/model/extensionStore';
import { createMediaPlayerStore } from '../../extension/model/mediaPlayerStore';
import { listed } from '../../extension/model/testExtensions';
import { DesktopAppPanels, type DesktopAppStores } from '../../extension/components/DesktopApps';
import { useUnderOverlay } from './useUnderOverlay';

// The notification pill has no inline place: it sits at the bottom centre.
const TOAST_BOX = { left: 560, top: 500, width: 160, height: 24 };

function boxOf(el: HTMLElement) {
  const px = (v: string) => Number.parseFloat(v) || 0;
  const s = el.style;
  const b = el.classList.contains('zarn-toast') ? TOAST_BOX
    : { left: px(s.left), top: px(s.top), width: px(s.width || s.minWidth), height: px(s.height) || (el.getAttribute('role') === 'menu' ? 120 : 0) };
  return new DOMRect(b.left, b.top, b.width, b.height);
}

let program: ProgramStores;
beforeEach(() => {
  program = testProgram();
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) { return boxOf(this); });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const env = { workspaces: createStore(() => ({})) } as unknown as WorkspaceEnv;

function Pane({ name, left }: { name: string; left: number }) {
  const placeholder = useRef<HTMLDivElement>(null);
  const under = useUnderOverlay(placeholder);
  return <div ref={placeholder} data-pane={name} data-under={String(under)} style={{ left, top: 40, width: 400, height: 500 }} />;
}

// Two browser panes: "left" spans x 0–400, "right" x 420–820, both y 40–540
// (or the other way round when swapped).
const panes = (overlay: ReactNode, swapped = false) => (
  <WithProgram program={program}>
    <WorkspaceEnvContext.Provider value={env}>
      <Pane name="left" left={swapped ? 420 : 0} />
      <Pane name="right" left={swapped ? 0 : 420} />
      {overlay}
    </WorkspaceEnvContext.Provider>
  </WithProgram>
);
const withPanes = (overlay: ReactNode) => render(panes(overlay));
const nextFrame = () => act(() => new Promise<void>((resolve) => { requestAnimationFrame(() => resolve()); }));

const covered = () => [...document.querySelectorAll<HTMLElement>('[data-pane]')]
  .filter((p) => p.dataset.under === 'true').map((p) => p.dataset.pane);

async function panelStores(): Promise<DesktopAppStores> {
  const list = [listed({ id: 'com.x.clock', name: 'Clock', surfaces: ['desktop.dock'], panel: { width: 300, height: 200, resizable: true } })];
  const extensions = createExtensionStore({ invoke: (async () => list) as never, now: () => 0 });
  await extensions.getState().load();
  return { extensions, panels: createDesktopPanelsStore(), player: createMediaPlayerStore() };
}

describe('browser panes under the page\'s overlays', () => {
  it('covers only the pane a floating panel is over, follows the panel as it moves, and ends when it closes', async () => {
    const stores = await panelStores();
    withPanes(<DesktopAppPanels stores={stores} />);
    expect(covered()).toEqual([]);

    const clock = stores.extensions.getState().extensions[0]!;
    act(() => stores.panels.getState().toggle(clock, { width: 1280, height: 800 }));
    await act(async () => stores.panels.getState().move('com.x.clock', 40, 60));
    expect(covered()).toEqual(['left']);

    await act(async () => stores.panels.getState().move('com.x.clock', 500, 60));
    expect(covered()).toEqual(['right']);
    // Across the gap between the panes: both.
    await act(async () => stores.panels.getState().move('com.x.clock', 300, 60));
    expect(covered()).toEqual(['left', 'right']);

    act(() => stores.panels.getState().close('com.x.clock'));
    expect(covered()).toEqual([]);
    expect(program.overlays.getState().count).toBe(0);
  });

  it('measures again by the next frame when the panes move under an open panel', async () => {
    const stores = await panelStores();
    const view = withPanes(<DesktopAppPanels stores={stores} />);
    act(() => stores.panels.getState().toggle(stores.extensions.getState().extensions[0]!, { width: 1280, height: 800 }));
    await act(async () => stores.panels.getState().move('com.x.clock', 40, 60));
    expect(covered()).toEqual(['left']);
    view.rerender(panes(<DesktopAppPanels stores={stores} />, true));
    act(() => void window.dispatchEvent(new Event('resize')));
    await nextFrame();
    expect(covered()).toEqual(['right']);
  });

  it.each([
    ['a notification pill at the bottom centre', () => <Toasts />, () => void program.pushToast('Saved'), ['right']],
    ['a menu opened at a point', () => <Menu x={20} y={100} width={180} onClose={() => {}} items={[{ key: 'a', label: 'A', run: () => {} }]} />, () => {}, ['left', 'right']],
    ['a dialog over its backdrop', () => <ResumeDialog count={1} onResume={() => {}} onSkip={() => {}} />, () => {}, ['left', 'right']],
  ])('%s covers %#', async (_name, Overlay, open, expected) => {
    const view = withPanes(<Overlay />);
    await act(async () => open());
    expect(covered()).toEqual(expected);
    view.unmount();
    expect(program.overlays.getState().count).toBe(0);
  });
});

describe('the cover rule', () => {
  const pane = { left: 0, top: 0, right: 400, bottom: 300 };
  it.each([
    ['overlapping a corner', { left: 380, top: 280, right: 500, bottom: 400 }, true],
    ['inside', { left: 10, top: 10, right: 20, bottom: 20 }, true],
    ['touching the right edge', { left: 400, top: 0, right: 500, bottom: 300 }, false],
    ['within a pixel of the bottom edge', { left: 0, top: 299, right: 400, bottom: 400 }, false],
    ['elsewhere', { left: 600, top: 0, right: 700, bottom: 100 }, false],
    ['of no size', { left: 50, top: 50, right: 50, bottom: 50 }, false],
  ])('a box %s: %s', (_name, box, expected) => {
    expect(coversPane(pane, [box])).toBe(expected);
  });

  it('takes a whole-window overlay as over every pane, and a pane of no size as under nothing', () => {
    expect(coversPane(pane, ['window'])).toBe(true);
    expect(coversPane({ left: 0, top: 0, right: 0, bottom: 0 }, ['window'])).toBe(false);
  });

  it('closes an overlay once, however often its close is called', () => {
    const close = program.overlays.getState().open();
    const other = program.overlays.getState().open();
    close();
    close();
    expect(program.overlays.getState().count).toBe(1);
    other();
    expect(program.overlays.getState().count).toBe(0);
  });
});
