// A request to open the settings at a section, made by any screen that
// links to a setting and taken by the main view. The page's root makes one
// for the program.

import { createStore, type StoreApi } from 'zustand/vanilla';

export type SettingsSection = 'appearance' | 'shortcuts' | 'harnesses' | 'apikeys' | 'system' | 'about';

export interface SettingsRequestState {
  request: SettingsSection | null;
  openSettings(section?: SettingsSection): void;
  consume(): void;
}

export type SettingsRequestStore = StoreApi<SettingsRequestState>;

export const createSettingsRequestStore = (): SettingsRequestStore => createStore<SettingsRequestState>()((set) => ({
  request: null,
  openSettings: (section = 'appearance') => set({ request: section }),
  consume: () => set({ request: null }),
}));
