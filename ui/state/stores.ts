// The running program's stores, made once when the main view's chunk loads
// (after the debug reset), wired to the native side, the page's storage and
// the notifications. Everything here is the glue; the behaviour is in the
// model folders, which tests build with fakes instead.

import { exposeStoresToTests, invoke, setWebviewZoom, type CommandName } from '../ipc';
import { createDebouncedStorage } from '../base/model/debouncedStorage';
import { pageStorage } from '../base/model/storage';
import { pushToast } from '../base/model/toasts';
import { reportWriteFailure, reportWriteSuccess } from '../base/model/writeFailures';
import type { PersistDeps } from '../base/model/persisted';
import { createSettingsStore, sendUsageEvent } from '../settings/model/settingsStore';
import { createZoomStore } from '../chrome/model/zoomStore';
import { createShortcutStore } from '../theme/model/shortcuts';
import { createPersistedWorkspaceStore } from '../workspace/model/workspacePersistence';
import { newId } from '../base/model/ids';
import { paneStatus } from '../workspace/model/paneStatusStore';
import { isSessionKind } from '../workspace/model/blocks';
import { createLibraryStore } from '../library/model/library';
import { createBookmarkStore } from '../bookmarks/model/bookmarks';
import { createThemeStore, resolveTheme, terminalColors } from '../theme/model/themeStore';
import { createWallpaperStore } from '../theme/model/wallpaper';
import { createTabActions } from '../tabs/model/tabActions';
import { createWizardPresetStore } from '../wizard/model/wizardPresets';
import { createGitManagerStore } from '../git/model/gitManagerStore';
import { createBranchPoller, createCmakePoller, type PollerEnv } from '../git/model/gitPollers';
import { pageVisibility } from '../base/page/visibility';
import { realTimers } from '../base/model/timers';
import { createTaskQueueStore } from '../tasks/model/taskQueueStore';
import { queueMembership } from '../tasks/model/membership';
import { setTaskMembership } from '../workspace/model/enlist';
import { setSessionWriter } from '../panes/terminal/model/startQueue';
import { createDesktopStore } from '../desktop/model/desktopStore';
import { createDesktopWindowStore } from '../desktop/model/desktopWindows';
import { createFocusTimer } from '../desktop/model/focusTimer';
import { vrStore } from '../vr/model/vrStore';
import { createExtensionStore } from '../panes/extension/model/extensionStore';
import { createMediaPlayerStore } from '../panes/extension/model/mediaPlayerStore';
import { createDesktopPanelsStore } from '../panes/extension/model/desktopPanels';
import { keepObjectUrlsShownBy } from '../panes/media/model/objectUrls';
import { objectUrls } from './objectUrls';

const storage = pageStorage();
const logError = (m: string) => console.error(m);
const logWarn = (m: string) => console.warn(m);

const syncDeps: PersistDeps = {
  storage, logError, logWarn, onWriteFailure: reportWriteFailure, onWriteSuccess: reportWriteSuccess,
};

export const workspaceStorage = storage
  ? createDebouncedStorage(storage, 300, { onWriteFailure: reportWriteFailure, onWriteSuccess: reportWriteSuccess })
  : null;

const call = <T>(cmd: CommandName, args?: Record<string, unknown>) => invoke<T>(cmd, args);

// Everything the page types into a terminal goes through its start queue.
setSessionWriter((id, data) => invoke('pty_write', { id, data }));

export const settings = createSettingsStore(
  // Keyring failures carry the keyring's own text: long enough to need time to read.
  { invoke: call, notifyError: (m) => void pushToast(m, 'error', 6000), logWarn },
  syncDeps,
);
export const settingsStore = settings.store;

export function usageEvent(name: string, params?: Record<string, unknown>): void {
  sendUsageEvent(settingsStore.getState(), call, name, params);
}

export const zoomStore = createZoomStore((zoom) => {
  setWebviewZoom(zoom).catch(() => {});
}, syncDeps);

export const shortcutStore = createShortcutStore(syncDeps);

export const workspaces = createPersistedWorkspaceStore(
  {
    newId,
    now: () => Date.now(),
    stopPane(block) {
      if (isSessionKind(block) && block.ptyId) invoke('pty_kill', { id: block.ptyId }).catch(() => {});
      paneStatus.getState().clear(block.id);
    },
    usageEvent,
    clearAllStatus: () => paneStatus.getState().clearAll(),
  },
  { storage: workspaceStorage, logError, logWarn },
);
export const workspaceStore = workspaces.store;

// Every write of the library is a user's save or delete, and the caller
// reports its outcome (an error instead of "Saved workspace …"), so the
// generic storage notification stays out of it.
export const libraryStore = createLibraryStore(
  { newId, now: () => Date.now() },
  { ...syncDeps, onWriteFailure: undefined },
);
export const bookmarkStore = createBookmarkStore(newId, syncDeps);
export const themeStore = createThemeStore(syncDeps);
// A picked file's URL is revoked once neither the backdrop nor a pane shows it.
export const wallpaperStore = createWallpaperStore({ revokeObjectUrl: (url) => objectUrls.release(url) }, syncDeps);
keepObjectUrlsShownBy(objectUrls, workspaceStore, wallpaperStore);
export const wizardPresetStore = createWizardPresetStore({ newId, now: () => Date.now() }, syncDeps);
export const taskQueue = createTaskQueueStore({ newId, now: () => Date.now() }, syncDeps);
export const taskQueueStore = taskQueue.store;
setTaskMembership(queueMembership(taskQueueStore));

// Desktop mode: whether it is on, its windows and its focus timer.
export const desktopStore = createDesktopStore(syncDeps);
export const desktopWindowStore = createDesktopWindowStore(syncDeps);
export const focusTimer = createFocusTimer(realTimers);

export const tabActions = createTabActions({
  workspaces: workspaceStore,
  library: libraryStore,
  toast: (t) => void pushToast(t.message, t.kind),
});

// The git manager panel's pane, and the polls of the panes' folders behind
// the header badges and the terminal's branch chip.
export const gitManagerStore = createGitManagerStore();
const pollerEnv: PollerEnv = {
  invoke: call,
  ...pageVisibility,
  timers: realTimers,
};
export const branchPoller = createBranchPoller(pollerEnv);
export const cmakePoller = createCmakePoller(pollerEnv);

export const extensionStore = createExtensionStore({ invoke: call, now: () => Date.now() });
export const mediaPlayerStore = createMediaPlayerStore();
export const desktopPanelsStore = createDesktopPanelsStore();

// Writes whatever the last 300 ms changed; true when all of it is stored.
export function flushPendingWrites(): boolean {
  workspaces.persistence.writeNow();
  return workspaceStorage ? workspaceStorage.flush() : true;
}

if (typeof window !== 'undefined') {
  window.addEventListener('pagehide', () => void flushPendingWrites());
  window.addEventListener('beforeunload', () => void flushPendingWrites());
}


exposeStoresToTests({
  workspaces: workspaceStore, settings: settingsStore, library: libraryStore, theme: themeStore, taskQueue: taskQueueStore,
  desktop: desktopStore, desktopWindows: desktopWindowStore, vr: vrStore, paneStatus,
  extensions: extensionStore, flushPendingWrites,
  // What the terminal panes are coloured with now.
  terminalColors: () => {
    const { themeId, customThemes } = themeStore.getState();
    return terminalColors(resolveTheme(themeId, customThemes));
  },
});
