// The main view: the screen's layers back to front (backdrop, title bar
// with the workspace tabs, workspaces, status bar, overlays) and what runs
// once it mounts. Screens that later parts of the interface provide
// (palette, command center, desktop and VR modes) have their places here
// and stay empty until they exist; the settings screen loads the first time
// it is asked for.

import { asLocalShells, localShellRecord, localShells } from '../../workspace/model/localShells';
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import '../styles.css';
import { invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import { activePane } from '../../base/model/activePane';
import { settingsRequest } from '../../base/model/settingsRequest';
import { flags } from '../../base/model/uiFlags';
import { defaultDistribution } from '../../settings/model/settingsStore';
import { pushToast } from '../../base/model/toasts';
import {
  bookmarkStore, desktopStore, flushPendingWrites, gitManagerStore, libraryStore, settings, settingsStore, shortcutStore, tabActions, themeStore, usageEvent,
  taskQueueStore, wallpaperStore, workspaceStore, zoomStore, extensionStore, mediaPlayerStore,
} from '../../state/stores';
import { StatusBar } from '../../chrome/components/StatusBar';
import { TitleBar } from '../../chrome/components/TitleBar';
import { AccountMenu } from '../../auth/components/AccountMenu';
import { authStore } from '../../state/authInstance';
import { activeOf } from '../../workspace/model/workspaceStore';
import { commandCenter } from '../../palette/model/commandCenter';
import { vrStore } from '../../vr/model/vrStore';
import { useVrStatus } from '../../vr/components/useVrStatus';
import { WorkspaceArea, WorkspaceView } from '../../workspace/components/WorkspaceArea';
import { Gauges } from '../../chrome/components/StatusBar';
import type { Workspace } from '../../workspace/model/types';
import { WorkspaceEnvContext, type WorkspaceEnv } from '../../workspace/components/workspaceContext';
import '../../workspace/components/panes.css';
import '../../panes/terminal';
import '../../git';
import '../../tasks';
import '../../panes/console';
import '../../panes/code';
import '../../panes/debug';
import '../../panes/web';
import '../../panes/media';
import { CaptureOverlay } from '../../capture/components/CaptureOverlay';
import { PasteImageDialog } from '../../capture/components/PasteImageDialog';
import { captureScreenRegion } from '../../capture/captureCommands';
import '../../panes/extension';
import { MediaPlayer } from '../../panes/extension/components/MediaPlayer';
import './extensionDesktopApps';
import type { ExtensionInfo } from '../../panes/extension/model/types';
import '../../workspace/launcher/components/registerLauncher';
import '../../wizard/components/registerWizard';
import { TabStrip } from '../../tabs/components/TabStrip';
import '../../tabs/components/tabs.css';
import { bookmarkDialog } from '../../bookmarks/model/bookmarkDialog';
import { useApplyTheme, useDocumentLook } from '../../theme/components/themeHooks';
import '../../theme/components/theme.css';
import { anyLayerOn } from '../../theme/model/wallpaper';
import { ResumeDialog } from './ResumeDialog';
import { startupMarks } from '../programStartupMarks';
import {
  BackdropPanel, BookmarkDialog, BookmarkManager, CatalogBrowser, CustomThemeEditor, ExtensionsMenu, GitManager, Later, LibraryDialog,
  PerfOverlay,
} from './lazyScreens';
import { Toasts } from './Toasts';
import { WelcomeDialog } from './WelcomeDialog';
import {
  useAgentBridgeSync, useCloseRemovedWebPanes, useExternalOpen, useFileDrop, useTaskDispatcher, useFocusHandoff, useGlobalKeys,
  useSessionRestore, type KeyActions, type RestorePhase,
} from './mainViewHooks';

const Backdrop = lazy(() => import('../../theme/components/Backdrop'));
const ProgramPalette = lazy(() => import('../../palette/components/ProgramPalette'));
const ProgramCommandCenter = lazy(() => import('../../palette/components/ProgramCommandCenter'));
const SettingsScreen = lazy(() => import('../../settings/components/SettingsScreen'));
const DesktopMode = lazy(() => import('../../desktop/components/DesktopMode'));
const VrView = lazy(() => import('../../vr/components/VrView'));

// A desktop window's body: the workspace's panes (only the focused window
// shows an active pane) or its start screen.
const desktopWindowBody = (ws: Workspace, focused: boolean) => <WorkspaceView workspace={ws} visible showActive={focused} />;
const warpedBody = (ws: Workspace) => <WorkspaceView workspace={ws} visible />;

// A terminal in the active workspace that starts the agent's own sign-in.
function openSignInTerminal(agent: string, name: string): void {
  workspaceStore.getState().addRootBlock({ ...localShellRecord(), title: `${name} sign-in`, agent });
  pushToast(`Complete the ${name} sign-in in the terminal that opened.`, 'info', 4000);
}

// An extension pane in the active workspace, named after the extension.
function openExtensionPane(extension: ExtensionInfo): void {
  workspaceStore.getState().addRootBlock({ kind: 'extension', extId: extension.id, title: extension.name });
}

// Its result is not used; a failure reaches the error reporting.
const openExtensionsFolder = (): void => void invoke('open_extensions_dir').then(() => {});

const askDistros = (): Promise<string[]> =>
  invoke<string[]>('wsl_list').then((list) => (Array.isArray(list) ? list.filter((d) => typeof d === 'string') : []), () => [])
    .then((distros) => {
      localShells.getState().set({ distros });
      return distros;
    });

// What the panes' labels name; until it answers, bash without pwsh.
const askLocalShells = (): void => {
  invoke<unknown>('local_shells').then((answer) => {
    const shells = asLocalShells(answer);
    if (shells) localShells.getState().set(shells);
  }, () => {});
};

export function MainView() {
  const [restore, setRestore] = useState<RestorePhase>({ phase: 'restoring' });
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [perfOpen, setPerfOpen] = useState(false);
  const [backdropPanel, setBackdropPanel] = useState(false);
  const [extensionsMenu, setExtensionsMenu] = useState(false);
  const extensionBrowserOpen = useSlice(extensionStore, (s) => s.browserOpen);
  const [distros, setDistros] = useState<string[]>([]);
  const distrosRef = useRef(distros);
  distrosRef.current = distros;
  const activeBlockId = useSlice(activePane, (s) => s.activeBlockId);
  const libraryOpen = useSlice(libraryStore, (s) => s.libraryOpen);
  const managerOpen = useSlice(bookmarkStore, (s) => s.managerOpen);
  const bookmarkRequest = useSlice(bookmarkDialog, (s) => s.request);
  // The git panel keeps its state between openings: once first asked for, it stays mounted.
  const gitAsked = useSlice(gitManagerStore, (s) => s.ctx !== null);
  const [gitWanted, setGitWanted] = useState(false);
  if (gitAsked && !gitWanted) setGitWanted(true);
  const backdropOn = useSlice(wallpaperStore, (s) => anyLayerOn(s));
  const scanlines = useSlice(wallpaperStore, (s) => s.scanlines);
  const workspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const activeId = useSlice(workspaceStore, (s) => activeOf(s).id);
  const needsWelcome = useSlice(settingsStore, (s) => s.needsWelcome);
  const showMetrics = useSlice(settingsStore, (s) => s.showSystemMetrics);
  const settingsRequested = useSlice(settingsRequest, (s) => s.request);
  const settingsOpen = settingsRequested !== null;
  const commandCenterOn = useSlice(commandCenter, (s) => s.enabled);
  const desktopOn = useSlice(desktopStore, (s) => s.enabled);
  const vrOn = useSlice(vrStore, (s) => s.enabled);
  const vrView = useSlice(vrStore, (s) => s.view);
  const headsetLive = useSlice(vrStore, (s) => s.status?.headset_live === true);
  const vrShown = vrOn && !commandCenterOn;
  const desktopShown = desktopOn && !vrOn && !commandCenterOn;
  // The tiled panes stay mounted under the command center and the star map,
  // and give way to desktop windows and the warped view.
  const workspaceAreaShown = !desktopShown && !(vrShown && vrView === 'warped');

  // The main view's first render is in the document (its frame is not drawn yet).
  useLayoutEffect(() => startupMarks.mark('main-view-commit'), []);
  useSessionRestore(workspaceStore, useCallback((phase: RestorePhase) => setRestore(phase), []));
  useEffect(() => {
    // Start-up figures read by the benchmark: the main view is interactive.
    performance.mark?.('zarn-interactive');
    void settings.loadSecrets();
    usageEvent('app_launch');
    askLocalShells();
    void askDistros().then(setDistros);
    void extensionStore.getState().load();
  }, []);
  // The first frame with the workspaces (or the resume question) in place.
  useEffect(() => {
    if (restore.phase !== 'restoring') startupMarks.markAfterPaint('main-view-painted');
  }, [restore.phase]);
  const refreshDistros = useCallback(() => void askDistros().then(setDistros), []);
  useApplyTheme(themeStore);
  useDocumentLook(wallpaperStore);
  const env = useMemo<WorkspaceEnv>(() => ({
    workspaces: workspaceStore,
    bookmarks: bookmarkStore,
    wallpaper: wallpaperStore,
    defaultDistro: () => defaultDistribution(settingsStore.getState(), distrosRef.current),
    distros: () => distrosRef.current,
  }), []);
  useFileDrop(workspaceStore);
  useFocusHandoff(workspaceStore);
  useAgentBridgeSync(workspaceStore);
  useTaskDispatcher(taskQueueStore, workspaceStore);
  useCloseRemovedWebPanes(workspaceStore);
  useExternalOpen();
  useVrStatus();
  useEffect(() => flags.getState().setModalOpen(paletteOpen || settingsOpen), [paletteOpen, settingsOpen]);

  const blockingDialog = useRef(false);
  blockingDialog.current = needsWelcome || restore.phase === 'resume';
  const keys = useMemo<KeyActions>(() => ({
    'zoom.in': () => zoomStore.getState().zoomIn(),
    'zoom.out': () => zoomStore.getState().zoomOut(),
    'zoom.reset': () => zoomStore.getState().reset(),
    // No palette over the welcome or the resume question.
    'palette.toggle': () => {
      if (blockingDialog.current) return false;
      setPaletteOpen((open) => !open);
      return true;
    },
    'perf.overlay': () => setPerfOpen((open) => !open),
    'capture.region': () => void captureScreenRegion(),
    'backdrop.cycle': () => wallpaperStore.getState().cycle(),
  }), []);
  useGlobalKeys(shortcutStore, keys);

  const openSettings = () => settingsRequest.getState().openSettings();
  const closeSettings = useCallback(() => settingsRequest.getState().consume(), []);

  return (
    <div className="zarn-main">
      <div className="zarn-backdrop-layer">
        {backdropOn && <Suspense fallback={null}><Backdrop store={wallpaperStore} /></Suspense>}
      </div>
      <TitleBar onLogo={openSettings} beforeClose={flushPendingWrites}
        tabs={(
          <TabStrip workspaces={workspaceStore} library={libraryStore} actions={tabActions} activeBlockId={activeBlockId}
            onOpenLibrary={() => libraryStore.getState().openLibrary()} onOpenBookmarks={() => bookmarkStore.getState().openManager()} />
        )}
        buttons={(
          <>
            <button type="button" className={`zarn-titlebar-mode${desktopOn ? ' is-on' : ''}`} aria-pressed={desktopOn}
              title="Desktop mode — full-screen workspace desktop" onClick={() => desktopStore.getState().toggle()}>✦ DESKTOP</button>
            <button type="button" className={`zarn-titlebar-mode${vrOn ? ' is-on' : ''}`} aria-pressed={vrOn}
              title={headsetLive ? 'VR mode (Preview) — headset detected' : 'VR mode (Preview) — no headset detected'}
              onClick={() => vrStore.getState().toggle()}>◈ VR<small>PREVIEW</small></button>
            <AccountMenu store={authStore} />
          </>
        )} />
      <WorkspaceEnvContext.Provider value={env}>
        {/* Behind the resume question no pane is built, so no agent starts
            before the user's word. */}
        {restore.phase === 'restoring' && <main className="zarn-workspace-area zarn-restoring">RESTORING SESSIONS…</main>}
        {restore.phase === 'resume' && <main className="zarn-workspace-area" />}
        {restore.phase === 'ready' && workspaceAreaShown && (
          <WorkspaceArea workspaces={workspaces} activeId={activeId} scanlines={scanlines} hidden={commandCenterOn || vrShown} />
        )}
        {restore.phase === 'ready' && vrShown && (
          <Suspense fallback={null}><VrView renderWarped={warpedBody} /></Suspense>
        )}
        {restore.phase === 'ready' && desktopShown && (
          <Suspense fallback={null}>
            <DesktopMode gauges={<Gauges />} account={<AccountMenu store={authStore} />} backdropOn={backdropOn}
              onBackdrop={() => setBackdropPanel((open) => !open)} onOpenSettings={openSettings} renderBody={desktopWindowBody} />
          </Suspense>
        )}
        {commandCenterOn && <Suspense fallback={null}><ProgramCommandCenter /></Suspense>}
        {paletteOpen && (
          <Suspense fallback={null}><ProgramPalette onClose={() => setPaletteOpen(false)} /></Suspense>
        )}
      </WorkspaceEnvContext.Provider>
      {!commandCenterOn && !desktopShown && !vrShown && <StatusBar showMetrics={showMetrics} backdropOn={backdropOn} onPalette={() => setPaletteOpen((open) => !open)}
        onExtensions={() => setExtensionsMenu((open) => !open)} extensionsOpen={extensionsMenu}
        onBackdrop={() => setBackdropPanel((open) => !open)} />}
      {extensionsMenu && !commandCenterOn && !desktopShown && !vrShown && (
        <Later><ExtensionsMenu store={extensionStore} onOpen={openExtensionPane} onClose={() => setExtensionsMenu(false)} /></Later>
      )}
      <MediaPlayer player={mediaPlayerStore} extensions={extensionStore} desktop={desktopShown} />
      {extensionBrowserOpen && (
        <Later><CatalogBrowser store={extensionStore} onOpenPane={openExtensionPane} onOpenFolder={openExtensionsFolder} /></Later>
      )}
      {backdropPanel && (
        <Later>
          <BackdropPanel store={wallpaperStore} onClose={() => setBackdropPanel(false)}
            onVideoToPane={(src, title) => void workspaceStore.getState().addRootBlock({ kind: 'media', src, title })} />
        </Later>
      )}
      {libraryOpen && <Later><LibraryDialog library={libraryStore} workspaces={workspaceStore} /></Later>}
      {managerOpen && <Later><BookmarkManager store={bookmarkStore} refreshDistros={refreshDistros} /></Later>}
      {bookmarkRequest && (
        <Later>
          <BookmarkDialog key={JSON.stringify(bookmarkRequest)} request={bookmarkRequest} store={bookmarkStore} distros={distros}
            defaultDistro={defaultDistribution(settingsStore.getState(), distros)} onClose={() => bookmarkDialog.getState().close()} />
        </Later>
      )}
      {gitWanted && <Later><GitManager /></Later>}
      <Toasts />
      {perfOpen && <Later><PerfOverlay /></Later>}
      {settingsOpen && (
        <Suspense fallback={null}>
          <SettingsScreen request={settingsRequested} onSignIn={openSignInTerminal} onClose={closeSettings} themeEditor={CustomThemeEditor}
            stores={{ settings: settingsStore, theme: themeStore, shortcuts: shortcutStore, zoom: zoomStore }} />
        </Suspense>
      )}
      {needsWelcome && (
        <WelcomeDialog onDismiss={() => settingsStore.getState().dismissWelcome()} onPickTheme={openSettings} />
      )}
      {restore.phase === 'resume' && (
        <ResumeDialog
          count={restore.count}
          onResume={() => setRestore({ phase: 'ready' })}
          onSkip={() => {
            workspaceStore.getState().resetToBlankWorkspace();
            setRestore({ phase: 'ready' });
          }}
        />
      )}
      <PasteImageDialog />
      <CaptureOverlay />
    </div>
  );
}
