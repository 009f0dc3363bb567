// The document element follows the stores: the selected theme's CSS
// variables, and the pane look of the backdrop settings ("panes-solid",
// "--pane-bg-alpha", "data-borderfx", "data-borderfx-spectrum", and
// "data-frost", how frosted panes get their blur). The
// terminal panes read their colours with useTerminalColors.

import { useEffect, useMemo } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { applyThemeTo, resolveTheme, terminalColors, type ThemeState } from '../model/themeStore';
import type { Theme } from '../model/themes';
import { documentLook, type WallpaperState } from '../model/wallpaper';

export function useCurrentTheme(store: StoreApi<ThemeState>): Theme {
  const themeId = useSlice(store, (s) => s.themeId);
  const custom = useSlice(store, (s) => s.customThemes);
  return useMemo(() => resolveTheme(themeId, custom), [themeId, custom]);
}

export function useApplyTheme(store: StoreApi<ThemeState>, target: HTMLElement = document.documentElement): Theme {
  const theme = useCurrentTheme(store);
  useEffect(() => applyThemeTo(target, theme), [theme, target]);
  return theme;
}

export function useTerminalColors(store: StoreApi<ThemeState>) {
  const theme = useCurrentTheme(store);
  return useMemo(() => terminalColors(theme), [theme]);
}

export function useDocumentLook(store: StoreApi<WallpaperState>, root: HTMLElement = document.documentElement): void {
  const frosted = useSlice(store, (s) => s.frostedPanes);
  const opacity = useSlice(store, (s) => s.paneOpacity);
  const fx = useSlice(store, (s) => s.borderFx);
  const spectrumOn = useSlice(store, (s) => s.borderFxSpectrum);
  const imageOn = useSlice(store, (s) => s.imageOn);
  const videoOn = useSlice(store, (s) => s.videoOn);
  const animationOn = useSlice(store, (s) => s.animationOn);
  useEffect(() => {
    const look = documentLook({ frostedPanes: frosted, paneOpacity: opacity, borderFx: fx, borderFxSpectrum: spectrumOn, imageOn, videoOn, animationOn });
    root.classList.toggle('panes-solid', look.panesSolid);
    root.setAttribute('data-frost', look.frost);
    root.style.setProperty('--pane-bg-alpha', look.paneBgAlpha);
    root.setAttribute('data-borderfx', look.borderFx);
    if (look.spectrum) root.setAttribute('data-borderfx-spectrum', '');
    else root.removeAttribute('data-borderfx-spectrum');
  }, [frosted, opacity, fx, spectrumOn, imageOn, videoOn, animationOn, root]);
}
