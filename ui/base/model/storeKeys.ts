// Every local-storage key of the interface with its store version. Keys that
// begin "zarnholt-" are cleared once per session by a debug build; "zarn-"
// keys are kept.

export const STORE_KEYS = {
  settings: { key: 'zarnholt-settings', version: 2 },
  workspaces: { key: 'zarnholt-workspaces', version: 2 },
  savedWorkspaces: { key: 'zarnholt-saved-workspaces', version: 0 },
  bookmarks: { key: 'zarnholt-bookmarks', version: 2 },
  theme: { key: 'zarnholt-theme', version: 2 },
  shortcuts: { key: 'zarn-shortcuts', version: 1 },
  desktopWindows: { key: 'zarnholt-desktop-windows', version: 0 },
  desktop: { key: 'zarnholt-desktop', version: 0 },
  wallpaper: { key: 'zarnholt-wallpaper', version: 4 },
  taskQueue: { key: 'zarn-task-queue', version: 3 },
  wizardPresets: { key: 'zarnholt-wizard-presets', version: 1 },
  zoom: { key: 'zarn-zoom', version: 0 },
  auth: { key: 'zarn-auth', version: 0 },
} as const;

export const DEBUG_RESET_PREFIX = 'zarnholt-';
export const DEBUG_RESET_FLAG = 'zarnholt-debug-storage-reset';
