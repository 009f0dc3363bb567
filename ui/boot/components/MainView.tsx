// The main view: the screen's layers back to front (backdrop, title bar
// with the workspace tabs, workspaces, status bar, overlays) and what runs
// once it mounts, each a named step below or a layer of MainViewLayers. Screens that later parts of the interface provide
// (palette, command center, desktop and VR modes) have their places here
// and stay empty until they exist; the settings screen loads the first time
// it is asked for.

import { asLocalShells, localShellRecord, localShells } from '../../workspace/model/localShells';
import { lazy, Suspense, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import '../styles.css';
import { invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import { defaultDistribution } from '../../settings/model/settingsStore';
import type { ProgramStores } from '../../state/stores';
import type { SettingsStores } from '../../settings/components/SettingsScreen';
import { useProgram } from '../../state/programContext';
import { StatusBar } from '../../chrome/components/StatusBar';
import { useVrStatus } from '../../vr/components/useVrStatus';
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
import './extensionDesktopApps';
import './lazySlots';
import '../../tabs/components/tabs.css';
import { useApplyTheme, useDocumentLook } from '../../theme/components/themeHooks';
import '../../theme/components/theme.css';
import { anyLayerOn } from '../../theme/model/wallpaper';
import { ResumeDialog } from './ResumeDialog';
import { startupMarks } from '../programStartupMarks';
import {
  BackdropPanel, CustomThemeEditor, Later, PerfOverlay, ProgramCommandCenter, ProgramPalette, SettingsScreen,
} from './lazyScreens';
import { ExtensionLayer, MainTitleBar, StoreDialogs, WorkspaceLayer, type Modes } from './MainViewLayers';
import { prefetchFirstOpened } from './prefetchScreens';
import { WelcomeDialog } from './WelcomeDialog';
import {
  useAgentBridgeSync, useCloseRemovedWebPanes, useExternalOpen, useFileDrop, useMainViewDownloads, useTaskDispatcher, useFocusHandoff, useGlobalKeys, usePaneDragEnd, useTypeAhead,
  useSessionRestore, type KeyActions, type RestorePhase,
} from './mainViewHooks';

const Backdrop = lazy(() => import('../../theme/components/Backdrop'));

// A terminal in the active workspace that starts the agent's own sign-in.
function openSignInTerminal(program: ProgramStores, agent: string, name: string): void {
  program.workspaceStore.getState().addRootBlock({ ...localShellRecord(), title: `${name} sign-in`, agent });
  program.pushToast(`Complete the ${name} sign-in in the terminal that opened.`, 'info', 4000);
}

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
  const { workspaceStore } = useProgram();
  const [restore, setRestore] = useSessionRestore(workspaceStore);
  // Nothing is committed while the restore settles before the first frame.
  if (restore === null) return null;
  return <MainViewBody restore={restore} setRestore={setRestore} />;
}

function MainViewBody({ restore, setRestore }: { restore: RestorePhase; setRestore(phase: RestorePhase): void }) {
  const program = useProgram();
  const { settingsStore, settingsRequest, shortcutStore, themeStore, wallpaperStore, workspaceStore, zoomStore, flags, toasts } = program;
  const { distros, refreshDistros } = useStartup(program, restore);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [perfOpen, setPerfOpen] = useState(false);
  const [backdropPanel, setBackdropPanel] = useState(false);
  const [extensionsMenu, setExtensionsMenu] = useState(false);
  const settingsRequested = useSlice(settingsRequest, (s) => s.request);
  const settingsOpen = settingsRequested !== null;
  const needsWelcome = useSlice(settingsStore, (s) => s.needsWelcome);
  const showMetrics = useSlice(settingsStore, (s) => s.showSystemMetrics);
  const modes = useModes(program);
  const { backdropOn, scanlines, theme } = useLook(program);
  const env = useWorkspaceEnvOf(program, distros);
  useProgramWiring(program);
  useEffect(() => flags.getState().setModalOpen(paletteOpen || settingsOpen), [flags, paletteOpen, settingsOpen]);
  useMainKeys(program, needsWelcome || restore.phase === 'resume', setPaletteOpen, setPerfOpen);

  const openSettings = () => settingsRequest.getState().openSettings();
  const closeSettings = useCallback(() => settingsRequest.getState().consume(), [settingsRequest]);
  const toggleBackdropPanel = () => setBackdropPanel((open) => !open);
  const chromeShown = !modes.commandCenterOn && !modes.desktopShown && !modes.vrShown;

  return (
    <div className="zarn-main">
      <div className="zarn-backdrop-layer">
        <Suspense fallback={null}><Backdrop store={wallpaperStore} clock={program.playbackClock} theme={theme} /></Suspense>
      </div>
      <MainTitleBar program={program} modes={modes} onLogo={openSettings} />
      <WorkspaceEnvContext.Provider value={env}>
        <WorkspaceLayer program={program} restore={restore} modes={modes} scanlines={scanlines} backdropOn={backdropOn}
          onBackdrop={toggleBackdropPanel} onOpenSettings={openSettings} />
        {modes.commandCenterOn && <Suspense fallback={null}><ProgramCommandCenter /></Suspense>}
        {paletteOpen && (
          <Suspense fallback={null}><ProgramPalette onClose={() => setPaletteOpen(false)} /></Suspense>
        )}
      </WorkspaceEnvContext.Provider>
      {chromeShown && <StatusBar showMetrics={showMetrics} backdropOn={backdropOn}
        onPalette={() => setPaletteOpen((open) => !open)}
        onExtensions={() => setExtensionsMenu((open) => !open)} extensionsOpen={extensionsMenu}
        onBackdrop={toggleBackdropPanel} />}
      <ExtensionLayer program={program} menuOpen={extensionsMenu && chromeShown} onCloseMenu={() => setExtensionsMenu(false)} desktop={modes.desktopShown} />
      {backdropPanel && (
        <Later>
          <BackdropPanel store={wallpaperStore} onClose={() => setBackdropPanel(false)} createObjectUrl={(f) => program.objectUrls.make(f)}
            onVideoToPane={(src, title) => void workspaceStore.getState().addRootBlock({ kind: 'media', src, title })} />
        </Later>
      )}
      <StoreDialogs program={program} distros={distros} refreshDistros={refreshDistros} />
      {perfOpen && <Later><PerfOverlay /></Later>}
      {settingsOpen && (
        <Suspense fallback={null}>
          <SettingsScreen request={settingsRequested} onSignIn={(agent, name) => openSignInTerminal(program, agent, name)} onClose={closeSettings} themeEditor={CustomThemeEditor}
            stores={settingsStoresOf(program)} />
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

// The stores the settings screen shows.
const settingsStoresOf = (program: ProgramStores): SettingsStores => ({
  settings: program.settingsStore, theme: program.themeStore, shortcuts: program.shortcutStore, zoom: program.zoomStore,
  flags: program.flags, toasts: program.toasts,
  mayRestart: program.mayCloseWindow, beforeRestart: () => void program.flushPendingWrites(),
});

// The start: the first commit's and frame's marks and the first questions
// to the native side (the secrets, the shells, the WSL distributions, the
// extensions).
function useStartup(program: ProgramStores, restore: RestorePhase) {
  const { settings, usageEvent, extensionStore, themeStore, terminals } = program;
  const [distros, setDistros] = useState<string[]>([]);
  // In the test-mode program, the window tests read the panes; the reader's
  // code is fetched only there.
  useLayoutEffect(() => {
    if (!window.__zarnTest) return;
    void import('../../panes/terminal/components/testReader').then((reader) => reader.exposeTerminalsToTests(terminals, themeStore));
  }, [terminals, themeStore]);
  // The main view's first render is in the document (its frame is not drawn yet).
  useLayoutEffect(() => startupMarks.mark('main-view-commit'), []);
  useEffect(() => {
    // Start-up figures read by the benchmark: the main view is interactive.
    performance.mark?.('zarn-interactive');
    void settings.loadSecrets();
    usageEvent('app_launch');
    askLocalShells();
    void askDistros().then(setDistros);
    void extensionStore.getState().load();
  }, [settings, usageEvent, extensionStore]);
  // The first frame with the workspaces (or the resume question) in place.
  useEffect(() => {
    if (restore.phase === 'restoring') return;
    startupMarks.markAfterPaint('main-view-painted');
    prefetchFirstOpened(settingsStoresOf(program));
  }, [restore.phase, program]);
  const refreshDistros = useCallback(() => void askDistros().then(setDistros), []);
  return { distros, refreshDistros };
}

// Which of the screen's modes is on, and what each leaves shown.
function useModes({ desktopStore, vrStore, commandCenter }: ProgramStores): Modes {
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
  return { commandCenterOn, desktopOn, vrOn, headsetLive, vrShown, desktopShown, workspaceAreaShown };
}

// The theme and the backdrop on the document.
function useLook({ wallpaperStore, themeStore }: ProgramStores) {
  const backdropOn = useSlice(wallpaperStore, (s) => anyLayerOn(s));
  const scanlines = useSlice(wallpaperStore, (s) => s.scanlines);
  const theme = useApplyTheme(themeStore);
  useDocumentLook(wallpaperStore);
  return { backdropOn, scanlines, theme };
}

// What the panes take from the page; the distributions are read when asked.
function useWorkspaceEnvOf(program: ProgramStores, distros: string[]): WorkspaceEnv {
  const distrosRef = useRef(distros);
  distrosRef.current = distros;
  return useMemo<WorkspaceEnv>(() => ({
    workspaces: program.workspaceStore,
    bookmarks: program.bookmarkStore,
    wallpaper: program.wallpaperStore,
    defaultDistro: () => defaultDistribution(program.settingsStore.getState(), distrosRef.current),
    distros: () => distrosRef.current,
    typing: program.typing,
    membership: program.taskMembership,
  }), [program]);
}

// The program's long-running ties between the stores, the panes and the native side.
function useProgramWiring({
  workspaceStore, taskQueueStore, typing, terminals, typeAhead, paneStatus, vrStore, activePane, paneDrag, pushToast,
}: ProgramStores): void {
  useFileDrop(workspaceStore, typing, terminals, activePane, pushToast);
  useFocusHandoff(workspaceStore, activePane, typeAhead);
  useTypeAhead(typeAhead);
  usePaneDragEnd(paneDrag);
  useAgentBridgeSync(workspaceStore);
  useTaskDispatcher(taskQueueStore, workspaceStore, typing, paneStatus);
  useCloseRemovedWebPanes(workspaceStore);
  useExternalOpen();
  useMainViewDownloads(pushToast);
  useVrStatus(vrStore);
}

// The window-wide keys; no palette over the welcome or the resume question.
function useMainKeys(program: ProgramStores, blocked: boolean, setPaletteOpen: Toggle, setPerfOpen: Toggle): void {
  const { zoomStore, wallpaperStore, shortcutStore, flags, captureStore, pushToast } = program;
  const blockingDialog = useRef(false);
  blockingDialog.current = blocked;
  const keys = useMemo<KeyActions>(() => ({
    'zoom.in': () => zoomStore.getState().zoomIn(),
    'zoom.out': () => zoomStore.getState().zoomOut(),
    'zoom.reset': () => zoomStore.getState().reset(),
    'palette.toggle': () => {
      if (blockingDialog.current) return false;
      setPaletteOpen((open) => !open);
      return true;
    },
    'perf.overlay': () => setPerfOpen((open) => !open),
    'capture.region': () => void captureScreenRegion(captureStore, pushToast),
    'backdrop.cycle': () => wallpaperStore.getState().cycle(),
  }), [zoomStore, wallpaperStore, captureStore, pushToast, setPaletteOpen, setPerfOpen]);
  useGlobalKeys(shortcutStore, flags, keys);
}

type Toggle = (next: (open: boolean) => boolean) => void;
