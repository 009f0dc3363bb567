// The desktop's windows, one per open workspace (workspace id → rectangle,
// stacking number and the maximized/minimized flags), stored as
// "zarnholt-desktop-windows" with the highest stacking number so far. The
// snap preview of a drag in progress lives here too, unstored.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { maximizedRect, overlapsBy, type Rect, type SnapPreview, type StageSize } from './windowGeometry';

export interface DesktopWindow extends Rect {
  z: number;
  max: boolean;
  min: boolean;
}

export interface DesktopWindowState {
  windows: Record<string, DesktopWindow>;
  topZ: number;
  snap: SnapPreview | null;
  // Focuses an open window, else adds one at the next cascade place.
  open(id: string): void;
  close(id: string): void;
  focus(id: string): void;
  setRect(id: string, rect: Partial<Rect>): void;
  toggleMax(id: string): void;
  minimize(id: string): void;
  setSnap(preview: SnapPreview | null): void;
  // Takes the preview (a maximize preview maximizes) and clears it.
  applySnap(id: string): void;
}

export const NEW_WINDOW = { w: 760, h: 470 } as const;

// Where the k-th window opens: a cascade that wraps around.
export const cascadePlace = (k: number): { x: number; y: number } => ({ x: 220 + ((28 * k) % 240), y: 84 + ((28 * k) % 150) });

// The window in front (highest stacking number) among those not minimized.
export function focusedWindowId(windows: Readonly<Record<string, DesktopWindow>>): string | null {
  let best: string | null = null;
  let bestZ = -Infinity;
  for (const [id, w] of Object.entries(windows)) {
    if (!w.min && w.z > bestZ) {
      best = id;
      bestZ = w.z;
    }
  }
  return best;
}

// The rectangle a window covers on the stage (a maximized one fills it below the menu bar).
export const shownRect = (w: DesktopWindow, stage: StageSize): Rect =>
  (w.max ? maximizedRect(stage) : { x: w.x, y: w.y, w: w.w, h: w.h });

// A window counts as shown (for panes that hide native views) while open and not minimized.
export const isWindowShown = (windows: Readonly<Record<string, DesktopWindow>>, id: string): boolean =>
  windows[id] !== undefined && !windows[id]!.min;

// Another workspace's window, not minimized and in front of `ownId`'s,
// overlaps the rectangle (relative to the stage) by more than 4 px each way.
export function isCovered(windows: Readonly<Record<string, DesktopWindow>>, ownId: string, rect: Rect, stage: StageSize): boolean {
  const own = windows[ownId];
  if (!own) return false;
  return Object.entries(windows).some(([id, w]) => id !== ownId && !w.min && w.z > own.z && overlapsBy(shownRect(w, stage), rect, 4));
}

const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function validWindows(value: unknown): Record<string, DesktopWindow> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const out: Record<string, DesktopWindow> = {};
  for (const [id, raw] of Object.entries(value as Record<string, unknown>)) {
    const w = raw as Partial<DesktopWindow> | null;
    if (!w || !finite(w.x) || !finite(w.y) || !finite(w.w) || !finite(w.h) || !finite(w.z)) continue;
    out[id] = { x: w.x, y: w.y, w: w.w, h: w.h, z: w.z, max: w.max === true, min: w.min === true };
  }
  return out;
}

export function createDesktopWindowStore(deps: PersistDeps): StoreApi<DesktopWindowState> {
  const { store } = createPersistedStore<DesktopWindowState>(
    {
      ...STORE_KEYS.desktopWindows,
      partialize: (s) => ({ windows: s.windows, topZ: s.topZ }),
      repair: (s) => {
        const windows = validWindows(s.windows);
        const highest = Math.max(1, ...Object.values(windows).map((w) => w.z));
        return { ...s, windows, topZ: finite(s.topZ) && s.topZ >= highest ? s.topZ : highest, snap: null };
      },
    },
    (set, get) => {
      const patch = (id: string, change: (w: DesktopWindow) => Partial<DesktopWindow>) => {
        const w = get().windows[id];
        if (w) set({ windows: { ...get().windows, [id]: { ...w, ...change(w) } } });
      };
      return {
        windows: {},
        topZ: 1,
        snap: null,
        open(id) {
          const { windows, topZ } = get();
          if (windows[id]) return get().focus(id);
          const z = topZ + 1;
          const w: DesktopWindow = { ...cascadePlace(Object.keys(windows).length), ...NEW_WINDOW, z, max: false, min: false };
          set({ windows: { ...windows, [id]: w }, topZ: z });
        },
        close(id) {
          if (!get().windows[id]) return;
          const { [id]: _gone, ...rest } = get().windows;
          set({ windows: rest });
        },
        focus(id) {
          const w = get().windows[id];
          if (!w) return;
          if (w.z === get().topZ && !w.min) return;
          const z = get().topZ + 1;
          set({ windows: { ...get().windows, [id]: { ...w, z, min: false } }, topZ: z });
        },
        setRect(id, rect) {
          const w = get().windows[id];
          if (!w) return;
          const next = {
            x: rect.x ?? w.x, y: rect.y ?? w.y, w: rect.w ?? w.w, h: rect.h ?? w.h,
          };
          if (next.x === w.x && next.y === w.y && next.w === w.w && next.h === w.h) return;
          patch(id, () => next);
        },
        toggleMax: (id) => patch(id, (w) => ({ max: !w.max })),
        minimize: (id) => patch(id, () => ({ min: true })),
        setSnap(snap) {
          const old = get().snap;
          if (old === snap || (old && snap && old.kind === snap.kind && old.x === snap.x && old.y === snap.y
            && old.w === snap.w && old.h === snap.h)) return;
          set({ snap });
        },
        applySnap(id) {
          const snap = get().snap;
          if (!snap) return;
          if (snap.kind === 'max') patch(id, () => ({ max: true }));
          else patch(id, () => ({ max: false, x: snap.x, y: snap.y, w: snap.w, h: snap.h }));
          set({ snap: null });
        },
      };
    },
    deps,
  );
  return store;
}
