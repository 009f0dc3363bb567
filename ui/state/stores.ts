// The running program's stores, made once by the page's root (after the
// debug reset) and handed down through the program context, wired to the
// native side, the page's storage and the notifications. Everything here is
// the glue; the behaviour is in the model folders, which tests build with
// fakes instead.

import { close, exposeStoresToTests, invoke, listen, setWebviewZoom, type CommandName } from '../ipc';
import { createDebouncedStorage } from '../base/model/debouncedStorage';
import { pageStorage, type KeyValueStorage } from '../base/model/storage';
import { createToastStore, type PushToast } from '../base/model/toasts';
import { createWriteFailures } from '../base/model/writeFailures';
import { createStoreResets } from '../base/model/storeResets';
import { createCopySender, keepingCopies } from '../base/model/storeCopies';
import { createOverlayStore, type OverlayStore } from '../base/model/overlays';
import type { PersistDeps } from '../base/model/persisted';
import { createSettingsStore, sendUsageEvent } from '../settings/model/settingsStore';
import { createZoomStore } from '../chrome/model/zoomStore';
import { createShortcutStore } from '../theme/model/shortcuts';
import { createPersistedWorkspaceStore } from '../workspace/model/workspacePersistence';
import { newId } from '../base/model/ids';
import { createPaneStatusStore } from '../base/model/paneStatusStore';
import { isSessionKind } from '../workspace/model/blocks';
import { createLibraryStore } from '../library/model/library';
import { createBookmarkStore } from '../bookmarks/model/bookmarks';
import { createBookmarkDialogStore } from '../bookmarks/model/bookmarkDialog';
import { createActiveFileStore } from '../panes/code/model/activeFile';
import { createSettingsRequestStore } from '../base/model/settingsRequest';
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
import { createSessionTyping } from '../panes/terminal/model/startQueue';
import { createTypeAhead } from '../panes/terminal/model/typeAhead';
import type { SessionControl } from '../panes/terminal/model/sessionControl';
import { createDesktopStore } from '../desktop/model/desktopStore';
import { createDesktopWindowStore } from '../desktop/model/desktopWindows';
import { createDesktopViewStore } from '../desktop/model/desktopView';
import { createFocusTimer } from '../desktop/model/focusTimer';
import { createVrStore } from '../vr/model/vrStore';
import { createCommandCenterStore } from '../palette/model/commandCenter';
import { createExtensionStore } from '../panes/extension/model/extensionStore';
import { createMediaPlayerStore } from '../panes/extension/model/mediaPlayerStore';
import { createDesktopPanelsStore } from '../panes/extension/model/desktopPanels';
import { createObjectUrlKeeper, keepObjectUrlsShownBy } from '../panes/media/model/objectUrls';
import { createAuthStore } from '../auth/model/authStore';
import { createCaptureActions } from '../capture/model/captureActions';
import { createCaptureStore, createPasteImageStore } from '../capture/model/captureStore';
import { createDesktopActions } from '../desktop/model/desktopActions';
import { createActivePaneStore } from '../base/model/activePane';
import { createPaneDragStore } from '../base/model/paneDrag';
import { createFlagStore } from '../base/model/uiFlags';
import { createPlaybackClock } from '../panes/media/model/playbackClock';
import { createTerminalRegistry } from '../base/model/terminalRegistry';
import { createPaneRegistry } from '../workspace/model/paneRegistry';
import { createCodePanes, unsavedLeaveGuard } from '../panes/code/model/codePanes';

const logError = (m: string) => console.error(m);
const logWarn = (m: string) => console.warn(m);
const call = <T>(cmd: CommandName, args?: Record<string, unknown>) => invoke<T>(cmd, args);

export type ProgramStores = ReturnType<typeof createProgramStores>;

// `overlays` is the page's own when its start made one for the error report.
// `keptByProgram`: whether the program keeps copies of the stores (false:
// it keeps nothing, there is no home folder); null when it was not asked.
export function createProgramStores({ overlays = createOverlayStore(), keptByProgram = null }: {
  overlays?: OverlayStore; keptByProgram?: boolean | null;
} = {}) {
  // The notifications every part reports its outcomes with, and the
  // mounted terminal panes' widgets.
  const toasts = createToastStore();
  const pushToast: PushToast = (message, kind, duration) => toasts.getState().push(message, kind, duration);
  const terminals = createTerminalRegistry();
  // What panes lend the pane frame, and the questions before panes leave:
  // the code panes ask about their unsaved edits.
  const paneRegistry = createPaneRegistry();
  const codePanes = createCodePanes();
  paneRegistry.addLeaveGuard(unsavedLeaveGuard(codePanes.sessions, (question) => window.confirm(question)));
  const { reportWriteFailure, reportWriteSuccess } = createWriteFailures(pushToast);
  const storage = withProgramCopies(pageStorage(), keptByProgram, pushToast);
  const { onReset } = createStoreResets(pushToast, (run) => queueMicrotask(run));
  const syncDeps: PersistDeps = {
    storage, logError, logWarn, onWriteFailure: reportWriteFailure, onWriteSuccess: reportWriteSuccess, onReset,
  };
  const workspaceStorage = storage
    ? createDebouncedStorage(storage, 300, { onWriteFailure: reportWriteFailure, onWriteSuccess: reportWriteSuccess })
    : null;

  // The account, wired to the native sign-in; only the storage's own
  // troubles are reported, never a payload.
  const authStore = createAuthStore(
    {
      invoke: call,
      listen: (event, handler) => listen(event, (e) => handler(e.payload)),
      now: () => Date.now(),
    },
    { storage, logError, logWarn, onReset },
  ).store;

  // Everything the page types into a terminal goes through its start queue.
  const typing = createSessionTyping((id, data) => invoke('pty_write', { id, data }));
  const typeAhead = createTypeAhead(() => performance.now());
  // A terminal's size, and its output held back while the page catches up.
  const sessionControl: SessionControl = {
    resize: (id, cols, rows) => invoke('pty_resize', { id, cols, rows }),
    pause: (id) => invoke('pty_pause', { id }),
    resume: (id) => invoke('pty_resume', { id }),
  };

  const settings = createSettingsStore(
    // Keyring failures carry the keyring's own text: long enough to need time to read.
    { invoke: call, notifyError: (m) => void pushToast(m, 'error', 6000), logWarn },
    syncDeps,
  );
  const settingsStore = settings.store;
  const usageEvent = (name: string, params?: Record<string, unknown>): void => {
    sendUsageEvent(settingsStore.getState(), call, name, params);
  };

  const zoomStore = createZoomStore((zoom) => {
    setWebviewZoom(zoom).catch(() => {});
  }, syncDeps);
  const shortcutStore = createShortcutStore(syncDeps);

  // What each pane's session is doing now, as its terminal reads it.
  const paneStatus = createPaneStatusStore();
  const workspaces = createPersistedWorkspaceStore(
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
    { storage: workspaceStorage, logError, logWarn, onReset },
  );
  const workspaceStore = workspaces.store;

  // Every write of the library is a user's save or delete, and the caller
  // reports its outcome (an error instead of "Saved workspace …"), so the
  // generic storage notification stays out of it.
  const libraryStore = createLibraryStore(
    { newId, now: () => Date.now() },
    { ...syncDeps, onWriteFailure: undefined },
  );
  const bookmarkStore = createBookmarkStore(newId, syncDeps);
  const themeStore = createThemeStore(syncDeps);
  // The keeper of picked files' object URLs: a picked file's URL is revoked
  // once neither the backdrop nor a pane shows it.
  const objectUrls = createObjectUrlKeeper({
    create: (file) => URL.createObjectURL(file),
    revoke: (url) => URL.revokeObjectURL(url),
    later: (run) => queueMicrotask(run),
  });
  const wallpaperStore = createWallpaperStore({ revokeObjectUrl: (url) => objectUrls.release(url) }, syncDeps);
  keepObjectUrlsShownBy(objectUrls, workspaceStore, wallpaperStore);
  const wizardPresetStore = createWizardPresetStore({ newId, now: () => Date.now() }, syncDeps);
  const taskQueue = createTaskQueueStore({ newId, now: () => Date.now() }, syncDeps);
  const taskQueueStore = taskQueue.store;
  const taskMembership = queueMembership(taskQueueStore);

  const tabActions = createTabActions({
    workspaces: workspaceStore,
    library: libraryStore,
    toast: (t) => void pushToast(t.message, t.kind),
    mayCloseWorkspaces: paneRegistry.mayCloseWorkspaces,
  });

  // The polls of the panes' folders behind the header badges and the terminal's branch chip.
  const pollerEnv: PollerEnv = {
    invoke: call,
    ...pageVisibility,
    timers: realTimers,
  };

  // Writes whatever the last 300 ms changed; true when all of it is stored.
  const flushPendingWrites = (): boolean => {
    workspaces.persistence.writeNow();
    return workspaceStorage ? workspaceStorage.flush() : true;
  };

  // Whether the window may go (Close, the window manager's close, a
  // restart): the same question about unsaved edits as a workspace close,
  // over every workspace.
  const mayCloseWindow = (): boolean => paneRegistry.mayCloseWorkspaces(workspaceStore.getState().workspaces);

  // Desktop mode: whether it is on, its windows and its focus timer.
  const desktopStore = createDesktopStore(syncDeps);
  const desktopWindowStore = createDesktopWindowStore(syncDeps);
  const desktopView = createDesktopViewStore();
  // The pane the user works in last.
  const activePane = createActivePaneStore();
  // A capture being cut or sent to a terminal, and pasted images waiting for a yes.
  const captureStore = createCaptureStore();
  const pasteImageStore = createPasteImageStore();
  const desktopActions = createDesktopActions({
    workspaces: workspaceStore,
    windows: desktopWindowStore,
    mayCloseWorkspaces: paneRegistry.mayCloseWorkspaces,
    setActivePane: (id) => activePane.getState().setActive(id),
    focusTerminal: (blockId) => terminals.focus(blockId),
    timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) },
  });

  return {
    overlays, toasts, pushToast, terminals, paneRegistry, codePanes,
    authStore, typing, typeAhead, sessionControl, paneStatus, settings, settingsStore, usageEvent, zoomStore, shortcutStore, workspaces, workspaceStore,
    libraryStore, bookmarkStore, themeStore, objectUrls, wallpaperStore, wizardPresetStore, taskQueue, taskQueueStore,
    taskMembership, tabActions, desktopStore, desktopWindowStore, desktopView, activePane, desktopActions,
    captureStore,
    pasteImageStore,
    capture: createCaptureActions({
      workspaces: workspaceStore, settings: settingsStore, typing, captureStore, pasteImageStore,
      invoke: call, nextFrame: (run) => void requestAnimationFrame(run), pushToast, terminals,
    }),
    focusTimer: createFocusTimer(realTimers),
    // The git manager panel's pane.
    gitManagerStore: createGitManagerStore(),
    branchPoller: createBranchPoller(pollerEnv),
    cmakePoller: createCmakePoller(pollerEnv),
    extensionStore: createExtensionStore({ invoke: call, now: () => Date.now() }),
    mediaPlayerStore: createMediaPlayerStore(),
    desktopPanelsStore: createDesktopPanelsStore(),
    vrStore: createVrStore(),
    commandCenter: createCommandCenterStore(),
    bookmarkDialog: createBookmarkDialogStore(),
    // A screen's link to a setting, which the main view opens.
    settingsRequest: createSettingsRequestStore(),
    // The pane carried by its header to a new place, if any.
    paneDrag: createPaneDragStore(),
    // A modal open, a split resized, a shortcut recorded.
    flags: createFlagStore(),
    // Where a synced media pane's video is, for the video backdrop to follow.
    playbackClock: createPlaybackClock(),
    // The code pane's file in view, which the AI console follows.
    activeFileStore: createActiveFileStore(),
    flushPendingWrites,
    mayCloseWindow,
  };
}

const NOTHING_KEPT = 'No home folder (HOME and XDG_DATA_HOME are not set): nothing you change here is kept after Zarn closes.';

// Every store key's writes also go to the program's copy; a copy that cannot
// be written is reported as a failed save (once per key until one lands).
function withProgramCopies(storage: KeyValueStorage | null, kept: boolean | null, pushToast: PushToast): KeyValueStorage | null {
  if (kept === false) queueMicrotask(() => pushToast(NOTHING_KEPT, 'error', 15000));
  if (!storage || kept !== true) return storage;
  const failures = createWriteFailures(pushToast);
  const send = createCopySender({
    write: (key, text) => invoke('store_copy_write', text === null ? { key } : { key, text }),
    onFailure: failures.reportWriteFailure,
    onSuccess: failures.reportWriteSuccess,
  });
  return keepingCopies(storage, send);
}

// A page loaded again after its web process ended says so once; the
// address loses the mark, so a later reload says nothing.
function tellRecovery(pushToast: ProgramStores['pushToast']): void {
  const url = new URL(window.location.href);
  const cause = url.searchParams.get('recovered');
  if (cause === null) return;
  url.searchParams.delete('recovered');
  window.history.replaceState(null, '', url.toString());
  const why = cause === 'memory' ? 'ran out of memory' : 'crashed';
  pushToast(`The interface ${why} and was reloaded; terminals and other sessions kept running.`, 'error', 10000);
}

// The running program's ties to its page: pending writes are stored before
// the page goes, and the window tests read the stores.
export function attachToPage(program: ProgramStores): void {
  window.addEventListener('pagehide', () => void program.flushPendingWrites());
  window.addEventListener('beforeunload', () => void program.flushPendingWrites());
  // The window manager's close comes here first; the window stays unless
  // the user lets the unsaved edits go.
  void listen('zarn://close-requested', () => {
    if (!program.mayCloseWindow()) return;
    program.flushPendingWrites();
    close().catch((e) => console.error('closing the window failed', e));
  });
  tellRecovery(program.pushToast);
  const { themeStore } = program;
  exposeStoresToTests({
    workspaces: program.workspaceStore, settings: program.settingsStore, library: program.libraryStore, theme: themeStore, wallpaper: program.wallpaperStore,
    taskQueue: program.taskQueueStore, desktop: program.desktopStore, desktopWindows: program.desktopWindowStore, vr: program.vrStore, paneStatus: program.paneStatus,
    extensions: program.extensionStore, flushPendingWrites: program.flushPendingWrites,
    // What the terminal panes are coloured with now.
    terminalColors: () => {
      const { themeId, customThemes } = themeStore.getState();
      return terminalColors(resolveTheme(themeId, customThemes));
    },
  });
}
