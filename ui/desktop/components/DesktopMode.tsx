// Desktop mode: the whole window becomes a desktop (full screen) with a
// menu bar, icon columns, one movable window per open workspace, a dock with
// its popovers, and menus on the stage and the icons. Escape closes an open
// popover, else leaves desktop mode (not while typing into a pane).

import { useCallback, useEffect, useRef, useState, type CSSProperties, type MouseEvent, type PointerEvent, type ReactNode } from 'react';
import { listen } from '../../ipc';
import { Menu } from '../../base/components/Menu';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import type { Workspace } from '../../workspace/model/types';
import { isTypingTarget } from '../../base/page/typingTarget';
import { focusedWindowId } from '../model/desktopWindows';
import type { Rect } from '../model/windowGeometry';
import { isPlaying, NOW_PLAYING_EVENT, readNowPlaying, withKeptArt, type NowPlaying } from '../model/nowPlaying';
import { DesktopDock, type PopoverKind } from './DesktopDock';
import { DesktopHint, DesktopIcons } from './DesktopIcons';
import { DesktopMenuBar } from './DesktopMenuBar';
import { DesktopVignette } from './DesktopVignette';
import { MusicPopover, SettingsPopover, TimerPopover } from './DesktopPopovers';
import { DesktopWindowFrame } from './DesktopWindowFrame';
import { WorkspaceMenu } from './WorkspaceMenu';
import { desktopApps } from './desktopSlots';
import { useDesktopEntry, useFullscreenWhileShown, useStageSize } from './useDesktopSession';
import { windowShadowVariables } from './windowShadows';
import './desktop.css';

export interface DesktopModeProps {
  gauges: ReactNode;
  // The account menu of the title bar, shown in the menu bar.
  account?: ReactNode;
  backdropOn: boolean;
  onBackdrop(): void;
  onOpenSettings(): void;
  renderBody(workspace: Workspace, focused: boolean): ReactNode;
}

export const DEFAULT_DIM = 22;
const EQUALIZER_BARS = 26;

function useNowPlaying(): NowPlaying | null {
  const [np, setNp] = useState<NowPlaying | null>(null);
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | null = null;
    listen<unknown>(NOW_PLAYING_EVENT, (e) => setNp((prev) => withKeptArt(readNowPlaying(e.payload), prev)))
      .then((u) => (live ? (unlisten = u) : u()), () => {});
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);
  return np;
}

// The windows' shadows from pictures blurred once (see windowShadows), once
// they are made; until then, and where they cannot be, the CSS box-shadows.
function useWindowShadows(): Record<string, string> | null {
  const [vars, setVars] = useState<Record<string, string> | null>(null);
  useEffect(() => {
    let live = true;
    void windowShadowVariables().then((v) => { if (live) setVars(v); });
    return () => { live = false; };
  }, []);
  return vars;
}

type MenuRequest = { kind: 'stage'; x: number; y: number } | { kind: 'workspace'; id: string; x: number; y: number };

// Where a dragged window would snap to: drawn over the other windows.
function SnapPreviewBox({ snap }: { snap: Rect }) {
  const box = useRef<HTMLDivElement>(null);
  useOverlay(true, box);
  return <div ref={box} className="zarn-desk-snap" aria-hidden="true" style={{ left: snap.x, top: snap.y, width: snap.w, height: snap.h }} />;
}

export default function DesktopMode({ gauges, account, backdropOn, onBackdrop, onOpenSettings, renderBody }: DesktopModeProps) {
  const { desktopStore, desktopWindowStore, desktopView, wallpaperStore, workspaceStore, desktopActions, flags } = useProgram();
  const [stage, setStage] = useState<HTMLElement | null>(null);
  const [popover, setPopover] = useState<PopoverKind | null>(null);
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const [dim, setDim] = useState(DEFAULT_DIM);
  const workspaces = useSlice(workspaceStore, (s) => s.workspaces);
  const windows = useSlice(desktopWindowStore, (s) => s.windows);
  const snap = useSlice(desktopWindowStore, (s) => s.snap);
  const scanlines = useSlice(wallpaperStore, (s) => s.scanlines);
  const nowPlaying = useNowPlaying();
  const playing = isPlaying(nowPlaying);
  const stageSize = useStageSize(stage);
  const shadows = useWindowShadows();
  useFullscreenWhileShown();
  useDesktopEntry();
  useEffect(() => {
    desktopView.getState().setStage(stage);
    return () => desktopView.getState().setStage(null);
  }, [stage, desktopView]);

  const leave = useCallback(() => desktopStore.getState().disable(), []);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented || flags.getState().modalOpen) return;
      if (popover) return setPopover(null);
      if (isTypingTarget(document.activeElement)) return;
      leave();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [popover, leave]);

  const onWorkspaceMenu = useCallback((id: string, e: MouseEvent) => {
    setPopover(null);
    setMenu({ kind: 'workspace', id, x: e.clientX, y: e.clientY });
  }, []);
  const onStagePress = (e: PointerEvent<HTMLElement>) => {
    if (e.target !== e.currentTarget && !(e.target as HTMLElement).classList?.contains('zarn-desk-layer')) return;
    setPopover(null);
    setMenu(null);
  };
  const onStageMenu = (e: MouseEvent) => {
    if (e.target !== e.currentTarget && !(e.target as HTMLElement).classList?.contains('zarn-desk-layer')) return;
    e.preventDefault();
    setPopover(null);
    setMenu({ kind: 'stage', x: e.clientX, y: e.clientY });
  };
  const focused = focusedWindowId(windows);
  const Panels = desktopApps().Panels;
  const byId = new Map(workspaces.map((w) => [w.id, w]));

  return (
    <div ref={setStage} className={`zarn-desktop${shadows ? ' has-window-shadows' : ''}`} style={shadows ?? undefined}
      role="application" aria-label="Desktop" onPointerDown={onStagePress} onContextMenu={onStageMenu}>
      <div className="zarn-desk-layer zarn-desk-dim" style={{ '--desk-dim': dim / 100 } as CSSProperties} aria-hidden="true" />
      {scanlines && <div className="zarn-desk-layer zarn-scanlines" aria-hidden="true" />}
      <DesktopVignette size={stageSize} />
      <div className={`zarn-desk-layer zarn-desk-eq${playing ? ' is-playing' : ''}`} aria-hidden="true">
        {Array.from({ length: EQUALIZER_BARS }, (_, i) => <span key={i} style={{ animationDelay: `${(i * 137) % 900}ms` }} />)}
      </div>
      <DesktopIcons workspaces={workspaces} onWorkspaceMenu={onWorkspaceMenu} />
      <DesktopHint />
      <div className="zarn-desk-windows">
        {Object.entries(windows).map(([id, win]) => {
          const ws = byId.get(id);
          if (!ws || win.min) return null;
          return (
            <DesktopWindowFrame key={id} workspace={ws} win={win} focused={focused === id} stage={stage} stageSize={stageSize}
              renderBody={renderBody} />
          );
        })}
      </div>
      {snap && <SnapPreviewBox snap={snap} />}
      {Panels && <Panels stage={stage} />}
      <DesktopDock workspaces={workspaces} popover={popover} playing={playing} onLeave={leave}
        onPopover={(kind) => { setMenu(null); setPopover((open) => (open === kind ? null : kind)); }}
        onWorkspaceMenu={onWorkspaceMenu} />
      {popover === 'settings' && <SettingsPopover dim={dim} onDim={setDim} onOpenSettings={() => { setPopover(null); onOpenSettings(); }} />}
      {popover === 'music' && <MusicPopover nowPlaying={nowPlaying} />}
      {popover === 'timer' && <TimerPopover />}
      <DesktopMenuBar gauges={gauges} account={account} backdropOn={backdropOn} onBackdrop={onBackdrop} />
      {menu?.kind === 'stage' && (
        <Menu x={menu.x} y={menu.y} width={240} label="Desktop" onClose={() => setMenu(null)} items={[
          { key: 'new', label: '+ New workspace', run: () => void desktopActions.newWorkspace() },
          { key: 'theme', label: '🎨 Change theme…', run: onOpenSettings },
          { key: 'backdrop', label: '🖼 Change backdrop / wallpaper…', run: onBackdrop },
          { key: 'exit', label: '⤡ Exit desktop', run: leave },
        ]} />
      )}
      {menu?.kind === 'workspace' && <WorkspaceMenu id={menu.id} x={menu.x} y={menu.y} onClose={() => setMenu(null)} />}
    </div>
  );
}
