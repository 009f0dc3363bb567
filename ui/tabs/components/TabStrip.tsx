// The workspace tab strip of the title bar: scroll buttons while the tabs
// overflow, the tabs, "»" (jump to a workspace), "+", and the library and
// bookmark buttons; the tab menu and the close prompts.

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { useOverlay } from '../../base/components/useOverlay';
import { libraryStateOf, type LibraryState } from '../../library/model/library';
import { Menu, useDismiss } from '../../base/components/Menu';
import { paneCount } from '../../workspace/model/paneAggregates';
import { activeOf, type WorkspaceState } from '../../workspace/model/workspaceStore';
import type { Workspace } from '../../workspace/model/types';
import type { TabActions } from '../model/tabActions';
import { ClosePrompt, type ClosePromptRequest } from './ClosePrompt';
import { AwaitingBadge, OriginDot, Tab } from './Tab';

export interface TabStripProps {
  workspaces: StoreApi<WorkspaceState>;
  library: StoreApi<LibraryState>;
  actions: TabActions;
  activeBlockId: string | null;
  onOpenLibrary(): void;
  onOpenBookmarks(): void;
}

function useOverflow(strip: React.RefObject<HTMLDivElement | null>, deps: unknown[]) {
  const [state, setState] = useState({ left: false, right: false });
  const measure = useCallback(() => {
    const el = strip.current;
    if (!el) return;
    const left = el.scrollLeft > 0;
    const right = el.scrollLeft + el.clientWidth < el.scrollWidth - 1;
    setState((old) => (old.left === left && old.right === right ? old : { left, right }));
  }, [strip]);
  useLayoutEffect(measure, [measure, ...deps]);
  useEffect(() => {
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure]);
  return { ...state, measure };
}

function JumpPopup({ anchor, workspaces, activeId, activeBlockId, onPick, onClose }: {
  anchor: DOMRect; workspaces: Workspace[]; activeId: string; activeBlockId: string | null;
  onPick(id: string): void; onClose(): void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  useDismiss(ref, onClose);
  const left = Math.max(8, anchor.right - 224);
  return (
    <div ref={ref} className="zarn-jump-popup" role="listbox" aria-label="Jump to workspace"
      style={{ left, top: anchor.bottom + 4, width: 224, maxHeight: '60vh' }}>
      {workspaces.map((ws) => (
        <button key={ws.id} type="button" role="option" aria-selected={ws.id === activeId}
          className={`zarn-jump-row${ws.id === activeId ? ' is-active' : ''}`} onClick={() => { onPick(ws.id); onClose(); }}>
          <span className="zarn-tab-bar" style={{ background: ws.color ?? 'transparent' }} />
          <OriginDot workspace={ws} isActive={ws.id === activeId} activeBlockId={activeBlockId} />
          <span className="zarn-jump-name">{ws.project ? '▣ ' : ''}{ws.name}</span>
          <AwaitingBadge workspace={ws} />
          <span className="zarn-tab-count">{paneCount(ws)}</span>
        </button>
      ))}
    </div>
  );
}

export function TabStrip({ workspaces: store, library, actions, activeBlockId, onOpenLibrary, onOpenBookmarks }: TabStripProps) {
  const workspaces = useSlice(store, (s) => s.workspaces);
  const activeId = useSlice(store, (s) => activeOf(s).id);
  const saved = useSlice(library, (s) => s.saved);
  const strip = useRef<HTMLDivElement>(null);
  const [renaming, setRenaming] = useState<string | null>(null);
  const [menu, setMenu] = useState<{ id: string; x: number; y: number } | null>(null);
  const [jump, setJump] = useState<DOMRect | null>(null);
  const [prompt, setPrompt] = useState<ClosePromptRequest | null>(null);
  const overflow = useOverflow(strip, [workspaces.length]);

  // The active tab is scrolled into view when it or the number of tabs
  // changes.
  useEffect(() => {
    const tabs = strip.current ? [...strip.current.querySelectorAll<HTMLElement>('[data-workspace-id]')] : [];
    const el = tabs.find((t) => t.dataset.workspaceId === activeId);
    el?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
    overflow.measure();
  }, [activeId, workspaces.length]); // eslint-disable-line react-hooks/exhaustive-deps

  const scrollBy = (sign: number) => {
    const el = strip.current;
    if (el) el.scrollBy({ left: sign * el.clientWidth * 0.8, behavior: 'smooth' });
  };

  const requestClose = (id: string) => {
    const ws = workspaces.find((w) => w.id === id);
    if (!ws || !actions.requestClose(id).prompt) return;
    setPrompt({ kind: 'single', workspaceId: id, name: ws.name, panes: paneCount(ws) });
  };
  const requestCloseOthers = (keepId: string) => {
    const answer = actions.requestCloseOthers(keepId);
    if (answer.prompt) setPrompt({ kind: 'bulk', keepId, unsaved: answer.unsaved });
  };
  const onRename = useCallback((id: string, name: string | null) => {
    setRenaming(null);
    if (name === null) return;
    const trimmed = name.trim();
    if (trimmed) store.getState().renameWorkspace(id, trimmed);
  }, [store]);
  const onActivate = useCallback((id: string) => store.getState().setActiveWorkspace(id), [store]);
  const onMenu = useCallback((id: string, x: number, y: number) => setMenu({ id, x, y }), []);
  const onSave = useCallback((id: string) => actions.save(id), [actions]);

  const single = workspaces.length <= 1;
  const scrolling = overflow.left || overflow.right;
  return (
    <div className="zarn-tabstrip">
      {overflow.left && <button type="button" className="zarn-tab-scroll" title="Scroll tabs left" onClick={() => scrollBy(-1)}>‹</button>}
      <div ref={strip} className="zarn-tabs" role="tablist" onScroll={overflow.measure}
        onWheel={(e) => {
          const delta = Math.abs(e.deltaY) > Math.abs(e.deltaX) ? e.deltaY : e.deltaX;
          if (strip.current) strip.current.scrollLeft += delta;
        }}>
        {workspaces.map((ws) => (
          <Tab key={ws.id} workspace={ws} active={ws.id === activeId} activeBlockId={ws.id === activeId ? activeBlockId : null}
            libraryState={libraryStateOf(ws, saved)} closable={!single} renaming={renaming === ws.id}
            onActivate={onActivate} onRenameStart={setRenaming} onRename={onRename} onSave={onSave}
            onClose={requestClose} onMenu={onMenu} />
        ))}
      </div>
      {overflow.right && <button type="button" className="zarn-tab-scroll" title="Scroll tabs right" onClick={() => scrollBy(1)}>›</button>}
      {scrolling && (
        <button type="button" className="zarn-tab-button" title="Jump to workspace"
          onClick={(e) => setJump(e.currentTarget.getBoundingClientRect())}>»</button>
      )}
      <button type="button" className="zarn-tab-button" title="New workspace" onClick={() => actions.newWorkspace()}>+</button>
      <button type="button" className="zarn-tab-button" title="Save / open workspaces" onClick={onOpenLibrary}>▣</button>
      <button type="button" className="zarn-tab-button" title="Bookmarks & folders" onClick={onOpenBookmarks}>★</button>

      {menu && (
        <Menu x={menu.x} y={menu.y} width={192} closeOnBlur label="Tab" onClose={() => setMenu(null)} items={[
          { key: 'rename', label: 'Rename', run: () => setRenaming(menu.id) },
          { key: 'close', label: 'Close tab', disabled: single, run: () => requestClose(menu.id) },
          { key: 'others', label: 'Close other tabs', destructive: true, disabled: single, run: () => requestCloseOthers(menu.id) },
        ]} />
      )}
      {jump && (
        <JumpPopup anchor={jump} workspaces={workspaces} activeId={activeId} activeBlockId={activeBlockId}
          onPick={onActivate} onClose={() => setJump(null)} />
      )}
      {prompt && (
        <ClosePrompt request={prompt} onCancel={() => setPrompt(null)}
          onDontSave={() => {
            setPrompt(null);
            if (prompt.kind === 'single') actions.closeWithoutSaving(prompt.workspaceId);
            else actions.closeOthersWithoutSaving(prompt.keepId);
          }}
          onSaveAndClose={(name) => {
            setPrompt(null);
            if (prompt.kind === 'single') actions.saveAndClose(prompt.workspaceId, name);
            else actions.saveAllAndClose(prompt.keepId);
          }} />
      )}
    </div>
  );
}

