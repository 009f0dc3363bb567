// Desktop mode's floating extension panels: one per open app, in stacking
// order (the last is on top). A panel keeps the extension record it was
// opened with until it closes. Kept in memory only.

import { createStore, type StoreApi } from 'zustand/vanilla';
import { applyResizeRequest, dragTo, initialPanelRect, resizeTo, type PanelRect, type ResizeRequest, type WindowSize } from './panelGeometry';
import { isSample } from './catalogView';
import type { ExtensionInfo } from './types';

export interface OpenPanel { extension: ExtensionInfo; rect: PanelRect }

export interface DesktopPanelsState {
  panels: OpenPanel[];
  // Opens the app's panel at the end of the list, or closes it when open.
  toggle(extension: ExtensionInfo, win: WindowSize): void;
  close(id: string): void;
  raise(id: string): void;
  move(id: string, x: number, y: number): void;
  resize(id: string, width: number, height: number): void;
  request(id: string, request: ResizeRequest, win: WindowSize): void;
}

export const DESKTOP_SURFACE = 'desktop.dock';

// The extension apps of desktop mode.
export const desktopAppsOf = (list: readonly ExtensionInfo[]): ExtensionInfo[] =>
  list.filter((e) => e.valid && !isSample(e.id) && e.surfaces.includes(DESKTOP_SURFACE));

export function createDesktopPanelsStore(): StoreApi<DesktopPanelsState> {
  return createStore<DesktopPanelsState>()((set, get) => {
    const update = (id: string, change: (p: OpenPanel) => OpenPanel) =>
      set({ panels: get().panels.map((p) => (p.extension.id === id ? change(p) : p)) });
    return {
      panels: [],
      toggle(extension, win) {
        const { panels } = get();
        if (panels.some((p) => p.extension.id === extension.id)) return get().close(extension.id);
        set({ panels: [...panels, { extension, rect: initialPanelRect(extension.panel, panels.length, win) }] });
      },
      close: (id) => set({ panels: get().panels.filter((p) => p.extension.id !== id) }),
      raise(id) {
        const { panels } = get();
        const panel = panels.find((p) => p.extension.id === id);
        if (!panel || panels[panels.length - 1] === panel) return;
        set({ panels: [...panels.filter((p) => p !== panel), panel] });
      },
      move: (id, x, y) => update(id, (p) => ({ ...p, rect: dragTo(p.rect, x, y) })),
      resize: (id, width, height) => update(id, (p) => ({ ...p, rect: resizeTo(p.rect, width, height) })),
      request: (id, request, win) => update(id, (p) => ({ ...p, rect: applyResizeRequest(p.rect, request, win) })),
    };
  });
}
