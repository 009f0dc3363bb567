// ThemeStore ("zarnholt-theme", version 2): the selected theme and the
// user's own themes; and how a theme reaches the page: resolving the id,
// the CSS variables it sets on the document element, and the palette the
// terminal panes take.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { commaChannels, shellLayerCss, shellLayers } from './shellGradients';
import { BUILTIN_THEMES, DEFAULT_THEME_ID, THEME_VARS, type TerminalPalette, type Theme } from './themes';

export interface ThemeState {
  themeId: string;
  customThemes: Theme[];
  setTheme(id: string): void;
  saveCustomTheme(theme: Theme): void;
  removeCustomTheme(id: string): void;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// Custom themes without their colour groups would break every reader.
export function repairThemeState<S extends { themeId: unknown; customThemes: unknown }>(state: S): S {
  const list = Array.isArray(state.customThemes) ? state.customThemes : [];
  const customThemes = list.filter((t): t is Theme =>
    isRecord(t) && typeof t.id === 'string' && isRecord(t.vars) && isRecord(t.term));
  const themeId = typeof state.themeId === 'string' ? state.themeId : DEFAULT_THEME_ID;
  if (customThemes.length === list.length && Array.isArray(state.customThemes) && themeId === state.themeId) return state;
  return { ...state, customThemes, themeId };
}

export function createThemeStore(deps: PersistDeps): StoreApi<ThemeState> {
  return createPersistedStore<ThemeState>(
    { ...STORE_KEYS.theme, partialize: (s) => ({ themeId: s.themeId, customThemes: s.customThemes }), repair: repairThemeState },
    (set) => ({
      themeId: DEFAULT_THEME_ID,
      customThemes: [],
      setTheme: (themeId) => set({ themeId }),
      saveCustomTheme(theme) {
        const record: Theme = { ...theme, custom: true };
        set((s) => {
          const at = s.customThemes.findIndex((t) => t.id === theme.id);
          const customThemes = at < 0
            ? [...s.customThemes, record]
            : s.customThemes.map((t, i) => (i === at ? record : t));
          return { customThemes, themeId: theme.id };
        });
      },
      removeCustomTheme: (id) => set((s) => ({
        customThemes: s.customThemes.filter((t) => t.id !== id),
        themeId: s.themeId === id ? DEFAULT_THEME_ID : s.themeId,
      })),
    }),
    deps,
  ).store;
}

// A custom theme with that id, else the built-in one, else the first.
export function resolveTheme(id: string, customThemes: readonly Theme[]): Theme {
  return customThemes.find((t) => t.id === id) ?? BUILTIN_THEMES.find((t) => t.id === id) ?? BUILTIN_THEMES[0]!;
}

export const DEFAULT_TERM_FONT = '"JetBrains Mono", "Geist Mono", "Cascadia Code", Consolas, monospace';
export const DEFAULT_UI_FONT = 'system-ui, -apple-system, sans-serif';

export function shellBackground(vars: Theme['vars']): string {
  return shellLayers(vars).map(shellLayerCss).join(', ');
}

// Every CSS variable a theme sets on the document element.
export function themeCssVariables(theme: Theme): Record<string, string> {
  const out: Record<string, string> = {};
  for (const name of THEME_VARS) out[`--${name}`] = theme.vars[name];
  out['--app-shell-bg'] = shellBackground(theme.vars);
  out['--term-font'] = theme.font?.mono || DEFAULT_TERM_FONT;
  out['--ui-font'] = theme.font?.ui || DEFAULT_UI_FONT;
  return out;
}

export interface StyleTarget { style: { setProperty(name: string, value: string): void } }

export function applyThemeTo(target: StyleTarget, theme: Theme): void {
  for (const [name, value] of Object.entries(themeCssVariables(theme))) target.style.setProperty(name, value);
}

// The terminal panes' colours: the theme's palette over a fully
// transparent background, so the pane and the backdrop show through.
export function terminalColors(theme: Theme): TerminalPalette & { background: string } {
  return { ...theme.term, background: `rgba(${commaChannels(theme.vars['ink-900'])}, 0)` };
}
