// WizardPresetStore: the wizard's recent setups (at most six, newest first,
// one per folder and pane count) and the presets the user saved by name
// (newest first, no limit), kept as "zarnholt-wizard-presets".

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps, type PersistSpec } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import type { IdSource } from '../../base/model/ids';
import { folderKey } from '../../workspace/model/project';
import type { LaunchConfig } from './wizardRules';

export const MAX_RECENTS = 6;

export interface RecentSetup extends LaunchConfig { id: string; lastUsed: number }
export interface Preset extends LaunchConfig { id: string; name: string; createdAt: number }

export interface WizardPresetState {
  recents: RecentSetup[];
  presets: Preset[];
  recordRecent(config: LaunchConfig): void;
  savePreset(name: string, config: LaunchConfig): string;
  deletePreset(id: string): void;
  deleteRecent(id: string): void;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

const isConfig = (v: unknown): v is LaunchConfig =>
  isRecord(v) && typeof v.id === 'string' && typeof v.folder === 'string' && typeof v.n === 'number'
  && Array.isArray(v.agents) && Array.isArray(v.customCmds);

// Only the configuration's own members, so a caller's extra fields never
// reach the stored list.
const configOf = (c: LaunchConfig): LaunchConfig => ({
  folder: c.folder, n: c.n, agents: c.agents.map((a) => ({ ...a })), customCmds: c.customCmds.map((m) => ({ ...m })),
  dangerous: c.dangerous, agentSummary: c.agentSummary,
});

// Folders compare as the project model compares them: case-sensitively on
// POSIX paths, without case in the Windows forms.
export const sameSetup = (a: Pick<LaunchConfig, 'folder' | 'n'>, b: Pick<LaunchConfig, 'folder' | 'n'>): boolean =>
  a.n === b.n && folderKey(a.folder) === folderKey(b.folder);

export const wizardPresetSpec: PersistSpec<WizardPresetState> = {
  ...STORE_KEYS.wizardPresets,
  partialize: (s) => ({ recents: s.recents, presets: s.presets }),
  repair: (s) => {
    const recents = (Array.isArray(s.recents) ? s.recents : []).filter(isConfig).slice(0, MAX_RECENTS) as RecentSetup[];
    const presets = (Array.isArray(s.presets) ? s.presets : []).filter(isConfig) as Preset[];
    return recents.length === s.recents?.length && presets.length === s.presets?.length ? s : { ...s, recents, presets };
  },
};

export function createWizardPresetStore(
  deps: { newId: IdSource; now(): number }, persist: PersistDeps,
): StoreApi<WizardPresetState> {
  return createPersistedStore<WizardPresetState>(wizardPresetSpec, (set) => ({
    recents: [],
    presets: [],
    recordRecent(config) {
      const recent: RecentSetup = { ...configOf(config), id: deps.newId(), lastUsed: deps.now() };
      set((s) => ({ recents: [recent, ...s.recents.filter((r) => !sameSetup(r, recent))].slice(0, MAX_RECENTS) }));
    },
    savePreset(name, config) {
      const preset: Preset = { ...configOf(config), id: deps.newId(), name, createdAt: deps.now() };
      set((s) => ({ presets: [preset, ...s.presets] }));
      return preset.id;
    },
    deletePreset: (id) => set((s) => ({ presets: s.presets.filter((p) => p.id !== id) })),
    deleteRecent: (id) => set((s) => ({ recents: s.recents.filter((r) => r.id !== id) })),
  }), persist).store;
}
