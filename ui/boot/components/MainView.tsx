// The main view: the screen's layers back to front (backdrop, title bar,
// workspaces, status bar, overlays) and what runs once it mounts. Screens
// that later parts of the interface provide (palette, settings, command
// center, desktop and VR modes, backdrop) have their places here and stay
// empty until they exist.

import { useCallback, useEffect, useMemo, useState } from 'react';
import '../styles.css';
import { invoke } from '../../ipc';
import { useSlice } from '../../state/hooks';
import { flags, settingsRequest } from '../../state/model/uiFlags';
import {
  flushPendingWrites, settings, settingsStore, shortcutStore, usageEvent, workspaceStore, zoomStore,
} from '../../state/stores';
import { StatusBar } from '../../chrome/components/StatusBar';
import { TitleBar } from '../../chrome/components/TitleBar';
import { PerfOverlay } from '../../chrome/components/PerfOverlay';
import { activeOf } from '../../workspace/model/workspaceStore';
import { ResumeDialog } from './ResumeDialog';
import { Toasts } from './Toasts';
import { WelcomeDialog } from './WelcomeDialog';
import { WorkspaceArea } from './WorkspaceArea';
import {
  useAgentBridgeSync, useFileDrop, useFocusHandoff, useGlobalKeys, useSessionRestore, type KeyActions, type RestorePhase,
} from './mainViewHooks';

export function MainView() {
  const [restore, setRestore] = useState<RestorePhase>({ phase: 'restoring' });
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [perfOpen, setPerfOpen] = useState(false);
  const [, setDistros] = useState<string[]>([]);
  const workspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const activeId = useSlice(workspaceStore, (s) => activeOf(s).id);
  const needsWelcome = useSlice(settingsStore, (s) => s.needsWelcome);
  const showMetrics = useSlice(settingsStore, (s) => s.showSystemMetrics);
  const settingsOpen = useSlice(settingsRequest, (s) => s.request !== null);

  useSessionRestore(workspaceStore, useCallback((phase: RestorePhase) => setRestore(phase), []));
  useEffect(() => {
    // Start-up figures read by the benchmark: the main view is interactive.
    performance.mark?.('zarn-interactive');
    void settings.loadSecrets();
    usageEvent('app_launch');
    invoke<string[]>('wsl_list').then((list) => setDistros(Array.isArray(list) ? list : []), () => setDistros([]));
  }, []);
  useFileDrop(workspaceStore);
  useFocusHandoff(workspaceStore);
  useAgentBridgeSync(workspaceStore);
  useEffect(() => flags.getState().setModalOpen(paletteOpen || settingsOpen), [paletteOpen, settingsOpen]);

  const keys = useMemo<KeyActions>(() => ({
    'zoom.in': () => zoomStore.getState().zoomIn(),
    'zoom.out': () => zoomStore.getState().zoomOut(),
    'zoom.reset': () => zoomStore.getState().reset(),
    'palette.toggle': () => setPaletteOpen((open) => !open),
    'perf.overlay': () => setPerfOpen((open) => !open),
    'capture.region': () => {},
    'backdrop.cycle': () => {},
  }), []);
  useGlobalKeys(shortcutStore, keys);

  const openSettings = () => settingsRequest.getState().openSettings();

  return (
    <div className="zarn-main">
      <div className="zarn-backdrop-layer" />
      <TitleBar onLogo={openSettings} beforeClose={flushPendingWrites} />
      {restore.phase === 'restoring'
        ? <main className="zarn-workspace-area zarn-restoring">RESTORING SESSIONS…</main>
        : <WorkspaceArea workspaces={workspaces} activeId={activeId} />}
      <StatusBar showMetrics={showMetrics} backdropOn={false} onPalette={() => setPaletteOpen((open) => !open)} />
      <Toasts />
      {perfOpen && <PerfOverlay />}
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
    </div>
  );
}
