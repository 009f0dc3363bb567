// A browser inside a pane: the address bar over a placeholder that the
// program's native child web view covers. The view follows the placeholder
// (WebViewSync), hides while the pane is off screen or something is over
// it, and the bar follows the page's address.

import { useEffect, useMemo, useRef, useState } from 'react';
import { errorText, innerPosition, invoke, listen, scaleFactor, type CommandName } from '../../../ipc';
import { useSlice } from '../../../base/components/useSlice';
import { useProgram } from '../../../state/programContext';
import { isCovered, isWindowShown } from '../../../desktop/model/desktopWindows';
import { isCapture, type Capture } from '../../../capture/model/captureStore';
import { activeOf, workspaceOfBlock } from '../../../workspace/model/workspaceStore';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import { downloadEvent, downloadNote, isDownloadOutcome } from '../model/downloadNote';
import { normalizeAddress } from '../model/normalizeAddress';
import { screenRegion } from '../model/pageScreenshot';
import { WebViewSync } from '../model/webViewSync';
import { useUnderOverlay } from './useUnderOverlay';
import './web.css';

const POLL_MS = 700;
const logError = (message: string) => void invoke('frontend_log', { level: 'error', message }).catch(() => {});

// In desktop mode: whether another window stands in front of the pane.
function useCoveredOnDesktop(placeholder: { current: HTMLElement | null }, workspaceId: string | undefined): boolean {
  const { desktopWindowStore, desktopView } = useProgram();
  const stage = useSlice(desktopView, (s) => s.stage);
  const [covered, setCovered] = useState(false);
  useEffect(() => {
    if (!stage || !workspaceId) return setCovered(false);
    const check = () => {
      const el = placeholder.current;
      if (!el) return;
      const s = stage.getBoundingClientRect();
      const r = el.getBoundingClientRect();
      const rect = { x: r.left - s.left, y: r.top - s.top, w: r.width, h: r.height };
      setCovered(isCovered(desktopWindowStore.getState().windows, workspaceId, rect, { width: s.width, height: s.height }));
    };
    check();
    const sizes = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(check) : null;
    if (placeholder.current) sizes?.observe(placeholder.current);
    const unsubscribe = desktopWindowStore.subscribe(check);
    return () => {
      sizes?.disconnect();
      unsubscribe();
    };
  }, [stage, workspaceId, placeholder]);
  return covered;
}

// Hidden while its workspace is not shown: in desktop mode while its window
// is closed or minimized, else while another workspace is active.
function useObstructed(nodeId: string, blockId: string, placeholder: { current: HTMLElement | null }): { hidden: boolean; obstructed: boolean } {
  const { desktopWindowStore, libraryStore, desktopView, paneDrag, flags, captureStore } = useProgram();
  const { workspaces } = useWorkspaceEnv();
  const workspaceId = useSlice(workspaces, (s) => workspaceOfBlock(s.workspaces, blockId)?.id);
  const onDesktop = useSlice(desktopView, (s) => s.stage !== null);
  const windowShown = useSlice(desktopWindowStore, (s) => workspaceId !== undefined && isWindowShown(s.windows, workspaceId));
  const notActive = useSlice(workspaces, (s) => workspaceId !== activeOf(s).id);
  const hidden = onDesktop ? !windowShown : notActive;
  const covered = useCoveredOnDesktop(placeholder, onDesktop ? workspaceId : undefined);
  const siblingMaximized = useSlice(workspaces, (s) => {
    const max = workspaceOfBlock(s.workspaces, blockId)?.maximizedNodeId;
    return !!max && max !== nodeId;
  });
  const dragging = useSlice(paneDrag, (s) => s.draggingNodeId !== null);
  const resizing = useSlice(flags, (s) => s.resizing || s.modalOpen);
  const capturing = useSlice(captureStore, (s) => s.selecting !== null || s.picking !== null);
  const library = useSlice(libraryStore, (s) => s.libraryOpen);
  const overlay = useUnderOverlay(placeholder);
  return { hidden, obstructed: siblingMaximized || dragging || resizing || capturing || library || overlay || covered };
}

// The last download the pane's page ended, said in words, until dismissed.
function useDownloadNote(paneId: string): [string | null, () => void] {
  const [note, setNote] = useState<string | null>(null);
  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let gone = false;
    listen(downloadEvent(paneId), (e) => { if (isDownloadOutcome(e.payload)) setNote(downloadNote(e.payload)); })
      .then((off) => { if (gone) off(); else unlisten = off; })
      .catch(() => {});
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [paneId]);
  return [note, () => setNote(null)];
}

export function WebPane({ block, nodeId }: PaneBodyProps) {
  const { desktopWindowStore, zoomStore, captureStore, pushToast, paneRegistry } = useProgram();
  const { workspaces } = useWorkspaceEnv();
  const placeholder = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const url = block.url ?? '';
  const [text, setText] = useState(url);
  const editing = useRef(false);
  // The click that focuses the field must not undo the selection of its text.
  const justFocused = useRef(false);
  const { hidden, obstructed } = useObstructed(nodeId, block.id, placeholder);
  const [download, dismissDownload] = useDownloadNote(block.id);

  const sync = useMemo(() => new WebViewSync({
    id: block.id,
    invoke: (cmd, args) => invoke(cmd as CommandName, args),
    measure: () => placeholder.current?.getBoundingClientRect() ?? null,
    documentHidden: () => document.visibilityState === 'hidden',
    requestFrame: (run) => requestAnimationFrame(run),
    cancelFrame: (handle) => cancelAnimationFrame(handle),
    log: logError,
  }, url), [block.id]); // eslint-disable-line react-hooks/exhaustive-deps

  // Passes on every size or layout change; the pass itself skips when
  // nothing moved.
  useEffect(() => {
    const request = () => sync.request();
    const sizes = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(request) : null;
    if (placeholder.current) sizes?.observe(placeholder.current);
    window.addEventListener('resize', request);
    document.addEventListener('visibilitychange', request);
    const unsubscribe = workspaces.subscribe(request);
    const unzoom = zoomStore.subscribe(request);
    const undesk = desktopWindowStore.subscribe(request);
    request();
    return () => {
      sizes?.disconnect();
      window.removeEventListener('resize', request);
      document.removeEventListener('visibilitychange', request);
      unsubscribe();
      unzoom();
      undesk();
      sync.dispose();
    };
  }, [sync, workspaces]);

  useEffect(() => sync.setVisibility({ hidden, obstructed }), [sync, hidden, obstructed]);

  // The page's own navigation shows in the bar and becomes the block's
  // address. The sync drops an answer that comes after polling stopped, and
  // one it passes on is applied whole.
  useEffect(() => {
    if (hidden || obstructed) return;
    const timer = setInterval(() => {
      void sync.poll().then((next) => {
        if (next === null) return;
        if (!editing.current) setText(next);
        workspaces.getState().updateBlock(block.id, { url: next });
      });
    }, POLL_MS);
    return () => clearInterval(timer);
  }, [sync, hidden, obstructed, workspaces, block.id]);

  useEffect(() => {
    if (!editing.current) setText(url);
    sync.urlChanged(url);
  }, [sync, url]);

  // A capture of the screen where the page is, once the page is back on
  // screen (the pane menu that asked for it had hidden it).
  const screenshot = useMemo(() => () => {
    if (!sync.created) return;
    sync.whenShown()
      .then((shown) => {
        const rect = placeholder.current?.getBoundingClientRect();
        if (!shown || !rect) throw new Error('the page is not on screen');
        return Promise.all([scaleFactor(), innerPosition()]).then(([scale, inner]) =>
          invoke<Capture>('screenshot_region', screenRegion(rect, zoomStore.getState().zoom, scale, inner)));
      })
      .then((shot) => {
        if (!isCapture(shot)) throw new Error('the capture answered no image');
        captureStore.getState().pick(shot);
      })
      .catch((e) => void pushToast(`Screenshot failed: ${errorText(e)}`, 'error'));
  }, [sync]);
  useEffect(() => paneRegistry.registerPageScreenshot(block.id, screenshot), [block.id, screenshot, paneRegistry]);

  const submit = () => {
    const next = normalizeAddress(text);
    editing.current = false;
    setText(next);
    workspaces.getState().updateBlock(block.id, { url: next });
    input.current?.blur();
  };

  return (
    <div className="zarn-web-pane">
      <div className="zarn-web-bar">
        <button type="button" title="Back" onClick={() => sync.command('web_back')}>‹</button>
        <button type="button" title="Forward" onClick={() => sync.command('web_forward')}>›</button>
        <button type="button" title="Reload" onClick={() => sync.command('web_reload')}>↻</button>
        <input ref={input} className="zarn-web-address" value={text} spellCheck={false} aria-label="Address"
          onChange={(e) => setText(e.target.value)}
          onFocus={(e) => { editing.current = true; justFocused.current = true; e.target.select(); }}
          onMouseUp={(e) => { if (justFocused.current) e.preventDefault(); justFocused.current = false; }}
          onBlur={() => { if (editing.current) { editing.current = false; setText(sync.lastUrl); } }}
          onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); submit(); } }} />
        <button type="button" className="zarn-web-shot" title="Screenshot this page → send to a terminal" onClick={screenshot}>▣</button>
      </div>
      {download && (
        <div className="zarn-web-download">
          <span className="zarn-web-download-text" role="status" title={download}>{download}</span>
          <button type="button" title="Dismiss" onClick={dismissDownload}>×</button>
        </div>
      )}
      <div ref={placeholder} className="zarn-web-view" data-web-placeholder={block.id} />
    </div>
  );
}
