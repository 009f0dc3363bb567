// The main view's layers that read their own stores: the title bar with the
// workspace tabs and the mode buttons, the workspaces in whichever mode
// shows them, the extensions' menu, player and catalogue, and the dialogs
// the library, bookmark and git stores open.

import { lazy, Suspense, useState } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { defaultDistribution } from '../../settings/model/settingsStore';
import type { ProgramStores } from '../../state/stores';
import { TitleBar } from '../../chrome/components/TitleBar';
import { Gauges } from '../../chrome/components/StatusBar';
import { AccountMenu } from '../../auth/components/AccountMenu';
import { activeOf } from '../../workspace/model/workspaceStore';
import type { Workspace } from '../../workspace/model/types';
import { WorkspaceArea, WorkspaceView } from '../../workspace/components/WorkspaceArea';
import { TabStrip } from '../../tabs/components/TabStrip';
import { MediaPlayer } from '../../panes/extension/components/MediaPlayer';
import type { ExtensionInfo } from '../../panes/extension/model/types';
import { invoke } from '../../ipc';
import { BookmarkDialog, BookmarkManager, CatalogBrowser, ExtensionsMenu, GitManager, Later, LibraryDialog } from './lazyScreens';
import type { RestorePhase } from './mainViewHooks';

const DesktopMode = lazy(() => import('../../desktop/components/DesktopMode'));
const VrView = lazy(() => import('../../vr/components/VrView'));

export interface Modes {
  commandCenterOn: boolean;
  desktopOn: boolean;
  vrOn: boolean;
  headsetLive: boolean;
  vrShown: boolean;
  desktopShown: boolean;
  workspaceAreaShown: boolean;
}

export function MainTitleBar({ program, modes, onLogo }: { program: ProgramStores; modes: Modes; onLogo(): void }) {
  const { flushPendingWrites, mayCloseWindow, workspaceStore, libraryStore, tabActions, bookmarkStore, desktopStore, vrStore, authStore, activePane } = program;
  const activeBlockId = useSlice(activePane, (s) => s.activeBlockId);
  const { desktopOn, vrOn, headsetLive } = modes;
  return (
    <TitleBar onLogo={onLogo} mayClose={mayCloseWindow} beforeClose={flushPendingWrites}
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
  );
}

// A desktop window's body: the workspace's panes (only the focused window
// shows an active pane) or its start screen.
const desktopWindowBody = (ws: Workspace, focused: boolean) => <WorkspaceView workspace={ws} visible showActive={focused} />;
const warpedBody = (ws: Workspace) => <WorkspaceView workspace={ws} visible />;

interface WorkspaceLayerProps {
  program: ProgramStores;
  restore: RestorePhase;
  modes: Modes;
  scanlines: boolean;
  backdropOn: boolean;
  onBackdrop(): void;
  onOpenSettings(): void;
}

// Behind the resume question no pane is built, so no agent starts before
// the user's word; then the tiled panes, the VR view or the desktop.
export function WorkspaceLayer({ program, restore, modes, scanlines, backdropOn, onBackdrop, onOpenSettings }: WorkspaceLayerProps) {
  const { workspaceStore, authStore } = program;
  const workspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const activeId = useSlice(workspaceStore, (s) => activeOf(s).id);
  if (restore.phase === 'restoring') return <main className="zarn-workspace-area zarn-restoring">RESTORING SESSIONS…</main>;
  if (restore.phase === 'resume') return <main className="zarn-workspace-area" />;
  return (
    <>
      {modes.workspaceAreaShown && (
        <WorkspaceArea workspaces={workspaces} activeId={activeId} scanlines={scanlines} hidden={modes.commandCenterOn || modes.vrShown} />
      )}
      {modes.vrShown && (
        <Suspense fallback={null}><VrView renderWarped={warpedBody} /></Suspense>
      )}
      {modes.desktopShown && (
        <Suspense fallback={null}>
          <DesktopMode gauges={<Gauges />} account={<AccountMenu store={authStore} />} backdropOn={backdropOn}
            onBackdrop={onBackdrop} onOpenSettings={onOpenSettings} renderBody={desktopWindowBody} />
        </Suspense>
      )}
    </>
  );
}

// An extension pane in the active workspace, named after the extension.
const extensionPaneOpener = ({ workspaceStore }: ProgramStores) => (extension: ExtensionInfo): void => {
  workspaceStore.getState().addRootBlock({ kind: 'extension', extId: extension.id, title: extension.name });
};

// Its result is not used; a failure reaches the error reporting.
const openExtensionsFolder = (): void => void invoke('open_extensions_dir').then(() => {});

interface ExtensionLayerProps { program: ProgramStores; menuOpen: boolean; onCloseMenu(): void; desktop: boolean }

export function ExtensionLayer({ program, menuOpen, onCloseMenu, desktop }: ExtensionLayerProps) {
  const { extensionStore, mediaPlayerStore } = program;
  const openExtensionPane = extensionPaneOpener(program);
  const browserOpen = useSlice(extensionStore, (s) => s.browserOpen);
  return (
    <>
      {menuOpen && (
        <Later><ExtensionsMenu store={extensionStore} onOpen={openExtensionPane} onClose={onCloseMenu} /></Later>
      )}
      <MediaPlayer player={mediaPlayerStore} extensions={extensionStore} desktop={desktop} />
      {browserOpen && (
        <Later><CatalogBrowser store={extensionStore} onOpenPane={openExtensionPane} onOpenFolder={openExtensionsFolder} /></Later>
      )}
    </>
  );
}

export function StoreDialogs({ program, distros, refreshDistros }: { program: ProgramStores; distros: string[]; refreshDistros(): void }) {
  const { libraryStore, bookmarkStore, bookmarkDialog, gitManagerStore, workspaceStore, settingsStore } = program;
  const libraryOpen = useSlice(libraryStore, (s) => s.libraryOpen);
  const managerOpen = useSlice(bookmarkStore, (s) => s.managerOpen);
  const bookmarkRequest = useSlice(bookmarkDialog, (s) => s.request);
  // The git panel keeps its state between openings: once first asked for, it stays mounted.
  const gitAsked = useSlice(gitManagerStore, (s) => s.ctx !== null);
  const [gitWanted, setGitWanted] = useState(false);
  if (gitAsked && !gitWanted) setGitWanted(true);
  return (
    <>
      {libraryOpen && <Later><LibraryDialog library={libraryStore} workspaces={workspaceStore} /></Later>}
      {managerOpen && <Later><BookmarkManager store={bookmarkStore} dialog={bookmarkDialog} refreshDistros={refreshDistros} /></Later>}
      {bookmarkRequest && (
        <Later>
          <BookmarkDialog key={JSON.stringify(bookmarkRequest)} request={bookmarkRequest} store={bookmarkStore} distros={distros}
            defaultDistro={defaultDistribution(settingsStore.getState(), distros)} onClose={() => bookmarkDialog.getState().close()} />
        </Later>
      )}
      {gitWanted && <Later><GitManager /></Later>}
    </>
  );
}
