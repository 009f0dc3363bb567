// What the wizard works with: the stores it reads and changes and the
// native services it calls, handed in so tests can build it with fakes.

import type { StoreApi } from 'zustand/vanilla';
import type { BookmarkState } from '../../bookmarks/model/bookmarks';
import type { LibraryState } from '../../library/model/library';
import type { SettingsSection } from '../../base/model/settingsRequest';
import type { ProviderSettings } from '../../base/model/agentClis';
import type { WorkspaceState } from '../../workspace/model/workspaceStore';
import type { LaunchDeps } from '../model/wizardLaunch';
import type { WizardPresetState } from '../model/wizardPresets';

export interface WizardEnv {
  workspaces: StoreApi<WorkspaceState>;
  bookmarks: StoreApi<BookmarkState>;
  library: StoreApi<LibraryState>;
  presets: StoreApi<WizardPresetState>;
  settings: StoreApi<ProviderSettings>;
  listHarnesses(): Promise<unknown>;
  // The chosen folder, or null when the dialog was cancelled.
  pickFolder(current: string): Promise<string | null>;
  prompt(message: string, value: string): string | null;
  openSettings(section: SettingsSection): void;
  launch: Pick<LaunchDeps, 'write' | 'after' | 'notTyped'>;
}
