// Whether desktop mode is on, and the icon each workspace shows on the
// desktop, stored as "zarnholt-desktop". `iconPositions` is kept in storage
// for the stored format; no screen writes it.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';

export interface IconPosition { x: number; y: number }

export interface DesktopState {
  enabled: boolean;
  iconPositions: Record<string, IconPosition>;
  workspaceIcons: Record<string, string>;
  enable(): void;
  disable(): void;
  toggle(): void;
  // An empty icon removes the workspace's entry (it shows the default).
  setWorkspaceIcon(id: string, icon: string): void;
}

export const WORKSPACE_ICONS = [
  '📁', '🪐', '🜂', '✦', '◈', '⊹', '🌐', '🔭', '🧪', '🛰', '📦', '🎨', '🧠', '🔥', '🌊', '⚡', '🛠', '📊', '🗂', '🚀',
] as const;
export const DEFAULT_WORKSPACE_ICON = '📁';

export const workspaceIconOf = (icons: Readonly<Record<string, string>>, id: string): string =>
  icons[id] || DEFAULT_WORKSPACE_ICON;

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

function stringMap(value: unknown): Record<string, string> {
  if (!isRecord(value)) return {};
  return Object.fromEntries(Object.entries(value).filter((e): e is [string, string] => typeof e[1] === 'string' && e[1] !== ''));
}

export function createDesktopStore(deps: PersistDeps): StoreApi<DesktopState> {
  const { store } = createPersistedStore<DesktopState>(
    {
      ...STORE_KEYS.desktop,
      partialize: (s) => ({ enabled: s.enabled, iconPositions: s.iconPositions, workspaceIcons: s.workspaceIcons }),
      repair: (s) => ({
        ...s,
        enabled: s.enabled === true,
        iconPositions: isRecord(s.iconPositions) ? s.iconPositions as Record<string, IconPosition> : {},
        workspaceIcons: stringMap(s.workspaceIcons),
      }),
    },
    (set) => ({
      enabled: false,
      iconPositions: {},
      workspaceIcons: {},
      enable: () => set({ enabled: true }),
      disable: () => set({ enabled: false }),
      toggle: () => set((s) => ({ enabled: !s.enabled })),
      setWorkspaceIcon: (id, icon) => set((s) => {
        const { [id]: _old, ...rest } = s.workspaceIcons;
        return { workspaceIcons: icon ? { ...rest, [id]: icon } : rest };
      }),
    }),
    deps,
  );
  return store;
}
