// What desktop mode does for as long as it is shown: the window goes full
// screen and, when it ends, back to the state it had before (full screen
// only if it was); the extension apps load; the active workspace's window
// opens when none is; windows of workspaces closed elsewhere go; a pane made
// active (from a window, the palette, a key) raises its window; and windows
// whose title bar left the stage (the window shrank) come back onto it.

import { useEffect, useState } from 'react';
import { isFullscreen, setFullscreen } from '../../ipc';
import { workspaceOfBlock } from '../../workspace/model/workspaceStore';
import { useProgram } from '../../state/programContext';
import { keptReachable, type StageSize } from '../model/windowGeometry';
import { desktopApps } from './desktopSlots';

export function useFullscreenWhileShown(): void {
  useEffect(() => {
    let shown = true;
    let before: boolean | null = null;
    isFullscreen().then((v) => v === true, () => false).then((was) => {
      if (!shown) return;
      before = was;
      if (!was) setFullscreen(true).catch(() => {});
    });
    return () => {
      shown = false;
      if (before === false) setFullscreen(false).catch(() => {});
    };
  }, []);
}

export function useDesktopEntry(): void {
  const program = useProgram();
  const { desktopWindowStore, workspaceStore, desktopActions, activePane } = program;
  useEffect(() => {
    desktopApps().onEnter?.(program);
    desktopActions.enter();
    desktopActions.pruneWindows();
    const unsubscribe = workspaceStore.subscribe((s, prev) => {
      if (s.workspaces !== prev.workspaces) desktopActions.pruneWindows();
    });
    const unfocus = activePane.subscribe((s, prev) => {
      if (!s.activeBlockId || s.activeBlockId === prev.activeBlockId) return;
      const ws = workspaceOfBlock(workspaceStore.getState().workspaces, s.activeBlockId);
      if (ws && desktopWindowStore.getState().windows[ws.id]) desktopActions.raise(ws.id);
    });
    return () => {
      unsubscribe();
      unfocus();
    };
  }, []);
}

// The stage's size, measured as it changes; windows are kept reachable on it.
export function useStageSize(stage: HTMLElement | null): StageSize | null {
  const { desktopWindowStore } = useProgram();
  const [size, setSize] = useState<StageSize | null>(null);
  useEffect(() => {
    if (!stage) return;
    const measure = () => {
      const width = stage.clientWidth;
      const height = stage.clientHeight;
      setSize((old) => (old && old.width === width && old.height === height ? old : { width, height }));
    };
    measure();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(stage);
    window.addEventListener('resize', measure);
    return () => {
      observer?.disconnect();
      window.removeEventListener('resize', measure);
    };
  }, [stage]);
  useEffect(() => {
    if (!size || size.width === 0 || size.height === 0) return;
    const { windows, setRect } = desktopWindowStore.getState();
    for (const [id, w] of Object.entries(windows)) {
      const kept = keptReachable(w, size);
      if (kept !== w) setRect(id, { x: kept.x, y: kept.y });
    }
  }, [size]);
  return size;
}
