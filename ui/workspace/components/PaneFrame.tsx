// The frame every pane is drawn in: the header (or, for media, a hover bar),
// the body of its kind, the context and "⋯" menus, the header popups and,
// while another pane is dragged, the drop overlay. Memoised: it re-renders
// only when its own inputs change.

import { memo, Suspense, useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { errorText, invoke } from '../../ipc';
import { useSlice } from '../../base/components/useSlice';
import type { PaneDragStore } from '../../base/model/paneDrag';
import type { QuickResult } from '../../bookmarks/model/bookmarkForm';
import type { StoreApi } from 'zustand/vanilla';
import { nextFit, type Fit, type WallpaperState } from '../../theme/model/wallpaper';
import {
  applyEnlistPick, enlistEntries, enlistment, type EnlistEntry, type Enlistment,
} from '../model/enlist';
import { copyOfPane, creationFromPick, type LauncherPick } from '../model/launcherPick';
import { pasteIntoPane } from '../../panes/terminal/model/paste';
import { contextMenuEntries, moreMenuEntries, type ContextAction, type MoreAction } from '../model/paneMenus';
import type { RectLike } from '../../base/model/popupPlacement';
import { workspaceOfBlock } from '../model/workspaceStore';
import type { Block, SplitDirection } from '../model/types';
import { DropOverlay, type DropActions } from './DropOverlay';
import { Menu, type MenuItem } from '../../base/components/Menu';
import { PaneHeader, type HeaderActions } from './PaneHeader';
import { BookmarkPopup, EnlistPopup, PillColorPopup } from './PanePopups';
import { PaneBody, paneLauncher, type LauncherMode } from './paneSlots';
import { useWorkspaceEnv } from './workspaceContext';
import { useProgram } from '../../state/programContext';

export interface PaneFrameProps {
  nodeId: string;
  block: Block;
  active: boolean;
  magnified: boolean;
  onActivate(blockId: string): void;
}

type Popup =
  | { kind: 'more'; x: number; y: number }
  | { kind: 'context'; x: number; y: number }
  | { kind: 'bookmark'; header: RectLike }
  | { kind: 'pillColor'; x: number; y: number }
  | { kind: 'enlist'; x: number; y: number }
  | { kind: 'launcher'; anchor: DOMRect; request: LauncherMode };

const isControl = (target: EventTarget | null) =>
  target instanceof Element && target.closest('button, input, textarea, select, a, [contenteditable="true"]') !== null;

// A header's (or the media bar's) left-button press outside its controls
// picks the pane up.
function startDrag(paneDrag: PaneDragStore, nodeId: string) {
  return (e: MouseEvent) => {
    if (e.button !== 0 || isControl(e.target)) return;
    // No text selection follows the pointer while a pane is carried.
    e.preventDefault();
    paneDrag.getState().start(nodeId);
  };
}

function useEnlistment(blockId: string, enabled: boolean): Enlistment {
  const { workspaces, membership = null } = useWorkspaceEnv();
  const read = useCallback(() => {
    const ws = workspaceOfBlock(workspaces.getState().workspaces, blockId);
    return ws ? enlistment(ws, blockId, membership) : { enlisted: false, fleetOnly: false };
  }, [workspaces, membership, blockId]);
  const [state, setState] = useState<Enlistment>(() => (enabled ? read() : { enlisted: false, fleetOnly: false }));
  useEffect(() => {
    if (!enabled) return;
    const refresh = () => setState((old) => {
      const next = read();
      return next.enlisted === old.enlisted && next.fleetOnly === old.fleetOnly ? old : next;
    });
    refresh();
    return membership?.subscribe(refresh);
  }, [enabled, read, membership]);
  return state;
}

function MediaBar({ nodeId, block, synced, onClose }: { nodeId: string; block: Block; synced: boolean; onClose(): void }) {
  const { workspaces } = useWorkspaceEnv();
  const { paneDrag } = useProgram();
  const fit: Fit = block.fit ?? 'contain';
  return (
    <div className="zarn-media-bar" onMouseDown={startDrag(paneDrag, nodeId)}>
      <span className="zarn-pane-title">{block.title}</span>
      <span className="zarn-pane-fill" />
      {synced
        ? <span className="zarn-media-synced" title="Mirroring the wallpaper video (Sync is on)">SYNCED</span>
        : <button type="button" title="Change video" onClick={() => workspaces.getState().updateBlock(block.id, { src: undefined, fileName: undefined })}>change</button>}
      <button type="button" title="Fit (cover / contain / fill)" onClick={() => workspaces.getState().updateBlock(block.id, { fit: nextFit(fit) })}>{fit}</button>
      <button type="button" title="Close" onClick={onClose}>×</button>
    </div>
  );
}

function PaneFrameView({ nodeId, block, active, magnified, onActivate }: PaneFrameProps) {
  const env = useWorkspaceEnv();
  const { bookmarkDialog, paneDrag, pushToast, terminals, paneRegistry } = useProgram();
  const { workspaces } = env;
  const [popup, setPopup] = useState<Popup | null>(null);
  const close = useCallback(() => setPopup(null), []);
  const headerRef = useRef<HTMLDivElement>(null);
  const terminal = block.kind === 'terminal';
  const beingDragged = useSlice(paneDrag, (s) => s.draggingNodeId === nodeId);
  const otherDragged = useSlice(paneDrag, (s) => s.draggingNodeId !== null && s.draggingNodeId !== nodeId);
  const synced = useSyncFlag(env.wallpaper, block.kind === 'media');
  const membership = useEnlistment(block.id, terminal);

  const ops = workspaces.getState;
  const closeNode = useCallback(() => {
    if (paneRegistry.mayLeave(block.id)) ops().closeNode(nodeId);
  }, [ops, nodeId, block.id, paneRegistry]);
  const toggleMaximize = useCallback(() => ops().toggleMaximize(nodeId), [ops, nodeId]);
  const openLauncher = useCallback((anchor: DOMRect, request: LauncherMode) => {
    if (paneLauncher()) setPopup({ kind: 'launcher', anchor, request });
  }, []);

  const headerActions = useMemo<HeaderActions>(() => ({
    onPill: (anchor) => openLauncher(anchor, { mode: 'swap' }),
    onPillColor: (x, y) => setPopup({ kind: 'pillColor', x, y }),
    onMore: (anchor) => setPopup({ kind: 'more', x: anchor.left, y: anchor.bottom + 4 }),
    onToggleMaximize: toggleMaximize,
    onSplit: (direction, anchor) => openLauncher(anchor, { mode: 'new', direction }),
    onClose: closeNode,
  }), [openLauncher, toggleMaximize, closeNode]);

  const splitCopy = (direction: SplitDirection) => {
    ops().splitBlock(nodeId, direction, creationFromPick(copyOfPane(block, env.defaultDistro())));
  };

  const runContext = (action: ContextAction) => {
    switch (action) {
      case 'copy': {
        const text = terminals.terminalOf(block.id)?.getSelection() ?? '';
        if (!text.trim()) return void pushToast('Nothing selected', 'info');
        invoke('clipboard_write_text', { text }).then(() => pushToast('Copied', 'success'), () => pushToast('Copy failed', 'error'));
        return;
      }
      case 'paste': {
        const ptyId = block.ptyId;
        if (!ptyId) return;
        // Read natively: the engine refuses the page's own clipboard reads.
        invoke<string | null>('clipboard_read_text').then(
          (text) => (text ? pasteIntoPane({ typing: env.typing, terminals }, block.id, ptyId, text) : undefined),
          (e) => {
            pushToast('Paste failed', 'error');
            throw e;
          },
        ).catch((e) => console.error('paste into terminal failed', e));
        return;
      }
      case 'magnify': return toggleMaximize();
      case 'splitRight': return splitCopy('horizontal');
      case 'splitDown': return splitCopy('vertical');
      case 'close': return closeNode();
    }
  };

  const runMore = (action: MoreAction, at: { x: number; y: number }) => {
    switch (action) {
      case 'bookmark': {
        const r = headerRef.current?.getBoundingClientRect();
        if (r) setPopup({ kind: 'bookmark', header: { left: r.left, top: r.top, right: r.right, bottom: r.bottom } });
        return;
      }
      case 'swap': {
        const r = headerRef.current?.getBoundingClientRect();
        if (r) openLauncher(r, { mode: 'swap' });
        return;
      }
      case 'enlist': return setPopup({ kind: 'enlist', x: at.x, y: at.y });
      case 'color': return setPopup({ kind: 'pillColor', x: at.x, y: at.y });
      case 'magnify': return toggleMaximize();
      case 'screenshot': return void paneRegistry.screenshotPage(block.id);
    }
  };

  const onBookmarkDone = (result: QuickResult) => {
    setPopup(null);
    if (result.kind === 'dialog') return bookmarkDialog.getState().openNew(result.seed);
    if (result.kind !== 'add') return;
    env.bookmarks?.getState().add(result.bookmark);
    ops().updateBlock(block.id, { color: result.color });
  };

  const onPickEnlist = (entry: EnlistEntry) => {
    const m = env.membership;
    const ws = workspaceOfBlock(ops().workspaces, block.id);
    if (m && ws) applyEnlistPick(ws, block.id, entry, m);
  };

  const onLauncherPick = (pick: LauncherPick, request: LauncherMode) => {
    setPopup(null);
    const record = creationFromPick(pick);
    if (request.mode === 'swap') {
      if (paneRegistry.mayLeave(block.id)) ops().replaceLeafBlock(nodeId, record);
    } else ops().splitBlock(nodeId, request.direction, record);
  };

  const dropActions = useMemo<DropActions>(() => ({
    moveLeaf: (s, t, z) => ops().moveLeaf(s, t, z),
    moveLeafToRoot: (s, z) => ops().moveLeafToRoot(s, z),
  }), [ops]);

  const renderPopup = () => {
    if (!popup) return null;
    switch (popup.kind) {
      case 'more': {
        const items: MenuItem[] = moreMenuEntries(block, magnified, membership.enlisted, !!env.membership).map((e) => ({
          key: e.action, label: e.label, checked: e.checked, run: () => runMore(e.action, popup),
        }));
        return <Menu x={popup.x} y={popup.y} items={items} onClose={close} label="More" />;
      }
      case 'context': {
        const items: MenuItem[] = contextMenuEntries(block, magnified).map((e) => ({
          key: e.action, label: e.label, destructive: e.destructive, run: () => runContext(e.action),
        }));
        return <Menu x={popup.x} y={popup.y} items={items} onClose={close} label="Pane" />;
      }
      case 'bookmark':
        return <BookmarkPopup block={block} header={popup.header} onDone={onBookmarkDone} onCancel={close} />;
      case 'pillColor':
        return <PillColorPopup x={popup.x} y={popup.y} value={block.color} onClose={close}
          onPick={(color) => ops().updateBlock(block.id, { color })} />;
      case 'enlist': {
        const m = env.membership;
        const ws = workspaceOfBlock(ops().workspaces, block.id);
        if (!m || !ws) return null;
        return <EnlistPopup x={popup.x} y={popup.y} entries={enlistEntries(ws, block.id, m)} onPick={onPickEnlist} onClose={close} />;
      }
      case 'launcher': {
        const Launcher = paneLauncher();
        if (!Launcher) return null;
        const request = popup.request;
        // Its code may still be loading: the boundary keeps the pane in place meanwhile.
        return (
          <Suspense fallback={null}>
            <Launcher block={block} anchor={popup.anchor} request={request} onClose={close}
              onPick={(pick) => onLauncherPick(pick, request)} />
          </Suspense>
        );
      }
    }
  };

  const className = `zarn-pane${active ? ' is-active' : ''}${beingDragged ? ' is-dragging' : ''}${block.kind === 'media' ? ' is-media' : ''}`;
  return (
    <div className={className} data-block-id={block.id} data-kind={block.kind} data-node-id={nodeId}
      onMouseDown={() => onActivate(block.id)}>
      {block.kind === 'media'
        ? <MediaBar nodeId={nodeId} block={block} synced={synced} onClose={closeNode} />
        : (
          <div ref={headerRef}>
            <PaneHeader block={block} magnified={magnified} enlistment={membership} actions={headerActions}
              onEnlisted={(anchor) => setPopup({ kind: 'more', x: anchor.left, y: anchor.bottom + 4 })}
              onDragStart={startDrag(paneDrag, nodeId)} />
          </div>
        )}
      <div className="zarn-pane-body"
        onContextMenu={(e) => {
          e.preventDefault();
          onActivate(block.id);
          setPopup({ kind: 'context', x: e.clientX, y: e.clientY });
        }}>
        <PaneBody block={block} nodeId={nodeId} magnified={magnified} active={active} />
        {otherDragged && <DropOverlay nodeId={nodeId} actions={dropActions} />}
      </div>
      {renderPopup()}
    </div>
  );
}

// The backdrop's video sync, read only by media panes.
function useSyncFlag(store: StoreApi<WallpaperState> | null, enabled: boolean): boolean {
  const [on, setOn] = useState(() => (enabled && store ? store.getState().sync : false));
  useEffect(() => {
    if (!enabled || !store) return;
    setOn(store.getState().sync);
    return store.subscribe((s) => setOn(s.sync));
  }, [store, enabled]);
  return on;
}

export const PaneFrame = memo(PaneFrameView);
