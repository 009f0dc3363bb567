// The zoom of the whole web view (interface and terminals alike), stored as
// "zarn-zoom". Every value is rounded to one decimal, then held within
// 0.7..2.0, and applied to the web view as it is set; the stored value is
// applied once at start.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';

export const ZOOM_MIN = 0.7;
export const ZOOM_MAX = 2.0;
export const ZOOM_STEP = 0.1;

export function clampZoom(value: number): number {
  if (!Number.isFinite(value)) return 1;
  const rounded = Math.round(value * 10) / 10;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, rounded));
}

export interface ZoomState {
  zoom: number;
  setZoom(value: number): void;
  zoomIn(): void;
  zoomOut(): void;
  reset(): void;
}

export function createZoomStore(apply: (zoom: number) => void, deps: PersistDeps): StoreApi<ZoomState> {
  const { store } = createPersistedStore<ZoomState>(
    {
      ...STORE_KEYS.zoom,
      partialize: (s) => ({ zoom: s.zoom }),
      repair: (s) => ({ ...s, zoom: clampZoom(typeof s.zoom === 'number' ? s.zoom : 1) }),
    },
    (set, get) => {
      const setZoom = (value: number) => {
        const zoom = clampZoom(value);
        set({ zoom });
        apply(zoom);
      };
      return {
        zoom: 1,
        setZoom,
        zoomIn: () => setZoom(get().zoom + ZOOM_STEP),
        zoomOut: () => setZoom(get().zoom - ZOOM_STEP),
        reset: () => setZoom(1),
      };
    },
    deps,
  );
  apply(store.getState().zoom);
  return store;
}
