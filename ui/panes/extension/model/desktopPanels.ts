// Desktop mode's floating extension panels: one per open app, listed in the
// order they opened, each with its place in the stack (the highest `z` is on
// top). Raising changes only `z`: reordering the list would move the
// panel's element, and a moved frame loads its page again. A panel keeps the
// extension record it was opened with until it closes. Kept in memory only.

import { createStore, type StoreApi } from 'zustand/vanilla';
import { applyResizeRequest, dragTo, initialPanelRect, resizeTo, type PanelRect, type ResizeRequest, type WindowSize } from './panelGeometry';
import { isSample } from './catalogView';
import type { ExtensionInfo } from './types';

export interface OpenPanel { extension: ExtensionInfo; rect: PanelRect; z: number }

export interface DesktopPanelsState {
  panels: OpenPanel[];
  // Opens the app's panel on top of the others, or closes it when open.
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
    const top = () => get().panels.reduce((z, p) => Math.max(z, p.z), 0);
    return {
      panels: [],
      toggle(extension, win) {
        const { panels } = get();
        if (panels.some((p) => p.extension.id === extension.id)) return get().close(extension.id);
        set({ panels: [...panels, { extension, rect: initialPanelRect(extension.panel, panels.length, win), z: top() + 1 }] });
      },
      close: (id) => set({ panels: get().panels.filter((p) => p.extension.id !== id) }),
      raise(id) {
        const panel = get().panels.find((p) => p.extension.id === id);
        const z = top();
        if (!panel || panel.z === z) return;
        update(id, (p) => ({ ...p, z: z + 1 }));
      },
      move: (id, x, y) => update(id, (p) => ({ ...p, rect: dragTo(p.rect, x, y) })),
      resize: (id, width, height) => update(id, (p) => ({ ...p, rect: resizeTo(p.rect, width, height) })),
      request: (id, request, win) => update(id, (p) => ({ ...p, rect: applyResizeRequest(p.rect, request, win) })),
    };
  });
}
