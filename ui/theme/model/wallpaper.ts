// WallpaperStore ("zarnholt-wallpaper", version 4): the backdrop's three
// layers (image, video, animation) and the pane look over them (scanlines,
// frost, pane opacity, border effect). Local files chosen in this session
// live only as object addresses and are never stored.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps, type PersistSpec } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { frostMode } from './stillFrost';
import type { BorderFx, Fit, WallpaperSettings } from './wallpaperSettings';
import { migrateWallpaper } from './wallpaperMigrations';

export type { BorderFx, Fit, WallpaperSettings } from './wallpaperSettings';

export interface WallpaperSession {
  imageObjectUrl: string | null;
  imageFileName: string | null;
  objectUrl: string | null;
  fileName: string | null;
  error: string | null;
}

export interface WallpaperState extends WallpaperSettings, WallpaperSession {
  update(partial: Partial<WallpaperSettings> & { error?: string | null }): void;
  setLocalImage(objectUrl: string, fileName: string): void;
  clearLocalImage(): void;
  setLocalVideo(objectUrl: string, fileName: string): void;
  clearLocalVideo(): void;
  cycle(): void;
}

export const WALLPAPER_DEFAULTS: WallpaperSettings = {
  imageOn: true, videoOn: false, animationOn: false, animatedId: 'aurora', scanlines: false, frostedPanes: true,
  paneOpacity: 0.15, borderFx: 'off', borderFxSpectrum: false, imageUrl: '', imageOpacity: 1, imageFit: 'cover',
  url: '', muted: true, loop: true, fit: 'cover', videoOpacity: 0.6, animationOpacity: 0.6, volume: 1, sync: false,
};

const SETTING_KEYS = Object.keys(WALLPAPER_DEFAULTS) as (keyof WallpaperSettings)[];

export const BACKDROP_ANIMATIONS: readonly { id: string; label: string; hint: string }[] = [
  { id: 'aurora', label: 'Aurora', hint: 'Drifting accent clouds' },
  { id: 'starfield', label: 'Starfield', hint: 'Falling accent stars' },
  { id: 'grid', label: 'Grid', hint: 'Scrolling neon grid' },
  { id: 'waves', label: 'Waves', hint: 'Sweeping gradient' },
  { id: 'pulse', label: 'Pulse', hint: 'Breathing center glow' },
  { id: 'bokeh', label: 'Bokeh', hint: 'Floating blurred orbs' },
  { id: 'mesh', label: 'Mesh', hint: 'Shifting gradient mesh' },
  { id: 'ripple', label: 'Ripple', hint: 'Expanding sonar rings' },
  { id: 'rain', label: 'Rain', hint: 'Falling streaks' },
];

export const animationId = (id: string): string => (BACKDROP_ANIMATIONS.some((a) => a.id === id) ? id : 'aurora');

const FITS: readonly Fit[] = ['cover', 'contain', 'fill'];
const BORDER_FX: readonly BorderFx[] = ['off', 'strobe', 'wave'];

export const nextFit = (fit: Fit): Fit => FITS[(FITS.indexOf(fit) + 1) % FITS.length]!;

const clamp01 = (n: number) => Math.max(0, Math.min(1, n));

// Stored values of the wrong type or outside their range fall back to the
// default (they end up in inline styles and attributes).
export function repairWallpaper<S extends Partial<WallpaperSettings>>(state: S): S {
  const out: Record<string, unknown> = { ...state };
  for (const key of SETTING_KEYS) {
    const fallback = WALLPAPER_DEFAULTS[key];
    if (typeof out[key] !== typeof fallback) out[key] = fallback;
  }
  for (const key of ['paneOpacity', 'imageOpacity', 'videoOpacity', 'animationOpacity', 'volume'] as const) {
    const n = out[key] as number;
    out[key] = Number.isFinite(n) ? clamp01(n) : WALLPAPER_DEFAULTS[key];
  }
  for (const key of ['imageFit', 'fit'] as const) if (!FITS.includes(out[key] as Fit)) out[key] = 'cover';
  if (!BORDER_FX.includes(out.borderFx as BorderFx)) out.borderFx = 'off';
  // Object addresses belong to the session that made them: none is ever
  // taken from storage.
  for (const key of ['imageObjectUrl', 'imageFileName', 'objectUrl', 'fileName', 'error'] as const) if (key in out) out[key] = null;
  return out as S;
}

export const wallpaperSpec: PersistSpec<WallpaperState> = {
  ...STORE_KEYS.wallpaper,
  partialize: (s) => Object.fromEntries(SETTING_KEYS.map((k) => [k, s[k]])),
  migrate: migrateWallpaper,
  repair: repairWallpaper,
};

// off → animation → video → video + animation → off; the image is untouched.
export function cycleBackdrop(s: Pick<WallpaperSettings, 'videoOn' | 'animationOn'>): Pick<WallpaperSettings, 'videoOn' | 'animationOn'> {
  const next = ((s.videoOn ? 2 : 0) + (s.animationOn ? 1 : 0) + 1) % 4;
  return { videoOn: next >= 2, animationOn: next === 1 || next === 3 };
}

export interface WallpaperEffects { revokeObjectUrl(url: string): void }

export function createWallpaperStore(effects: WallpaperEffects, deps: PersistDeps): StoreApi<WallpaperState> {
  return createPersistedStore<WallpaperState>(wallpaperSpec, (set, get) => {
    const release = (url: string | null) => { if (url) effects.revokeObjectUrl(url); };
    return {
      ...WALLPAPER_DEFAULTS,
      imageObjectUrl: null, imageFileName: null, objectUrl: null, fileName: null, error: null,
      update: (partial) => set(partial),
      setLocalImage(imageObjectUrl, imageFileName) {
        const old = get().imageObjectUrl;
        if (old !== imageObjectUrl) release(old);
        set({ imageObjectUrl, imageFileName, imageOn: true, error: null });
      },
      clearLocalImage() {
        release(get().imageObjectUrl);
        set({ imageObjectUrl: null, imageFileName: null });
      },
      setLocalVideo(objectUrl, fileName) {
        const old = get().objectUrl;
        if (old !== objectUrl) release(old);
        set({ objectUrl, fileName, videoOn: true, error: null });
      },
      clearLocalVideo() {
        release(get().objectUrl);
        set({ objectUrl: null, fileName: null });
      },
      cycle: () => set(cycleBackdrop(get())),
    };
  }, deps).store;
}

export function effectiveImage(s: Pick<WallpaperState, 'imageObjectUrl' | 'imageUrl'>, defaultImage: string): string {
  return s.imageObjectUrl || s.imageUrl.trim() || defaultImage;
}

export function effectiveVideo(s: Pick<WallpaperState, 'objectUrl' | 'url'>): string | null {
  return s.objectUrl || s.url.trim() || null;
}

export const anyLayerOn = (s: Pick<WallpaperSettings, 'imageOn' | 'videoOn' | 'animationOn'>): boolean =>
  s.imageOn || s.videoOn || s.animationOn;

// The attributes and variables the document element carries for the panes.
export function documentLook(s: Pick<WallpaperSettings, 'frostedPanes' | 'paneOpacity' | 'borderFx' | 'borderFxSpectrum' | 'imageOn' | 'videoOn' | 'animationOn'>) {
  return {
    panesSolid: !s.frostedPanes,
    frost: frostMode(s),
    paneBgAlpha: String(s.paneOpacity),
    borderFx: s.borderFx,
    spectrum: s.borderFxSpectrum && s.borderFx !== 'off',
  };
}

export const percent = (fraction: number): string => `${Math.round(fraction * 100)}%`;
