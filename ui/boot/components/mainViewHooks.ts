// The main view's long-running effects, one hook each: the session restore
// at mount, the global keys, the file drop onto terminals, the focus
// hand-off and the mirror to the agent bridge.

import { useEffect, useLayoutEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { invoke, listen, onDragDrop } from '../../ipc';
import type { SessionTyping } from '../../panes/terminal/model/startQueue';
import type { TypeAhead } from '../../panes/terminal/model/typeAhead';
import { realTimers } from '../../base/model/timers';
import type { PushToast } from '../../base/model/toasts';
import type { ActivePaneStore } from '../../base/model/activePane';
import type { TerminalRegistry } from '../../base/model/terminalRegistry';
import type { PaneDragStore } from '../../base/model/paneDrag';
import type { FlagStore } from '../../base/model/uiFlags';
import { matchesShortcut, type ShortcutId, type ShortcutState } from '../../theme/model/shortcuts';
import { startAgentBridgeSync } from '../../workspace/model/agentBridgeSync';
import type { PaneStatusStore } from '../../base/model/paneStatusStore';
import { createTaskDispatcher, DISPATCH_TICK_MS } from '../../tasks/model/dispatcher';
import type { TaskQueueState } from '../../tasks/model/taskQueueStore';
import { resumeCandidates, workspaceOfBlock, type WorkspaceState } from '../../workspace/model/workspaceStore';
import { runsInWsl } from '../../workspace/model/localShells';
import { pasteDrop, toPagePoint } from '../model/fileDrop';
import { pasteIntoPane } from '../../panes/terminal/model/paste';
import { removedWebPanes, webPaneIds } from '../../panes/web/model/closeRemovedWebPanes';
import { isWebAddress } from '../model/externalOpen';
import { downloadNote, isDownloadOutcome, MAIN_VIEW_DOWNLOAD_EVENT } from '../../panes/web/model/downloadNote';

const DOWNLOAD_TOAST_MS = 8000;
import { liveSessionsAtStart } from '../startAnswers';

export type RestorePhase = { phase: 'restoring' } | { phase: 'resume'; count: number } | { phase: 'ready' };

// The restore's phase, and how the resume question moves it on. It is null
// while the entry's early answer, in by the mount, is being applied: the
// layout effect settles it before the first frame, so the main view is built
// once, with its panes, instead of first around "RESTORING SESSIONS…".
export function useSessionRestore(store: StoreApi<WorkspaceState>): [RestorePhase | null, (phase: RestorePhase) => void] {
  const [answer] = useState(() => liveSessionsAtStart.take());
  const [phase, setPhase] = useState<RestorePhase | null>(() => (answer.settled() ? null : { phase: 'restoring' }));
  useLayoutEffect(() => {
    let live = true;
    const restore = (list: unknown) => {
      const ids = Array.isArray(list) ? list.map((p: { id: string }) => p.id) : [];
      store.getState().reconcilePtys(ids);
      const count = ids.length === 0 ? resumeCandidates(store.getState().workspaces).length : 0;
      if (live) setPhase(count > 0 ? { phase: 'resume', count } : { phase: 'ready' });
    };
    const showStored = (e: unknown) => {
      console.warn('pty_list failed; showing the workspaces as stored', e);
      if (live) setPhase({ phase: 'ready' });
    };
    const now = answer.settled();
    if (now) {
      if (now.ok) restore(now.value);
      else showStored(now.error);
    } else {
      answer.promise.then(restore, showStored);
    }
    return () => { live = false; };
  }, [store, answer]);
  return [phase, setPhase];
}

// An action that answers false did not act: its key goes on to the focused
// element (a terminal gets its Ctrl+K when no palette opens).
export type KeyActions = Partial<Record<ShortcutId, () => void | boolean>>;

// Caught in the capture phase, so they work while a terminal has the focus;
// a key that acted reaches nothing else.
export function useGlobalKeys(shortcuts: StoreApi<ShortcutState>, flags: FlagStore, actions: KeyActions): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (flags.getState().recordingShortcut) return;
      const { overrides } = shortcuts.getState();
      for (const [id, run] of Object.entries(actions) as [ShortcutId, () => void | boolean][]) {
        if (!matchesShortcut(id, e, overrides)) continue;
        if (run() === false) return;
        e.preventDefault();
        e.stopPropagation();
        return;
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [shortcuts, flags, actions]);
}

// A carried pane is put down by Escape or by a button let go anywhere
// outside a drop target.
export function usePaneDragEnd(paneDrag: PaneDragStore): void {
  useEffect(() => {
    const endDrag = () => { if (paneDrag.getState().draggingNodeId) paneDrag.getState().stop(); };
    const onEscape = (e: KeyboardEvent) => { if (e.key === 'Escape') endDrag(); };
    window.addEventListener('keydown', onEscape);
    window.addEventListener('mouseup', endDrag);
    return () => {
      window.removeEventListener('keydown', onEscape);
      window.removeEventListener('mouseup', endDrag);
    };
  }, [paneDrag]);
}

const DROP_CLASS = 'zarn-drop-target';

function terminalAt(x: number, y: number): HTMLElement | null {
  const hit = typeof document.elementFromPoint === 'function' ? document.elementFromPoint(x, y) : null;
  const pane = hit?.closest<HTMLElement>('[data-block-id][data-kind]') ?? null;
  return pane?.dataset.kind === 'terminal' ? pane : null;
}

export function useFileDrop(
  store: StoreApi<WorkspaceState>, typing: SessionTyping, terminals: TerminalRegistry, activePane: ActivePaneStore, pushToast: PushToast,
): void {
  useEffect(() => {
    let marked: HTMLElement | null = null;
    const mark = (el: HTMLElement | null) => {
      if (marked === el) return;
      marked?.classList.remove(DROP_CLASS);
      el?.classList.add(DROP_CLASS);
      marked = el;
    };
    let unlisten: (() => void) | null = null;
    let live = true;
    onDragDrop((drop) => {
      if (drop.type === 'leave') return mark(null);
      const at = toPagePoint(drop.position, window.devicePixelRatio);
      const pane = terminalAt(at.x, at.y);
      if (drop.type === 'over') return mark(pane);
      mark(null);
      const blockId = pane?.dataset.blockId;
      if (!blockId) return;
      activePane.getState().setActive(blockId);
      const block = workspaceOfBlock(store.getState().workspaces, blockId)?.blocks[blockId];
      if (!block?.ptyId || !Array.isArray(drop.paths) || drop.paths.length === 0) return;
      const ptyId = block.ptyId;
      void pasteDrop(drop.paths, {
        program: terminals.programOf(blockId),
        wsl: runsInWsl(block),
        paste: (text) => pasteIntoPane({ typing, terminals }, blockId, ptyId, text),
      }).then((error) => error && void pushToast(error, 'error'));
    }).then((u) => (live ? (unlisten = u) : u()), () => {});
    return () => {
      live = false;
      unlisten?.();
      mark(null);
    };
  }, [store, typing, terminals, activePane, pushToast]);
}

// A new pane becomes the active one; a focus request switches to the pane's
// workspace first.
export function useFocusHandoff(store: StoreApi<WorkspaceState>, activePane: ActivePaneStore, typeAhead: TypeAhead): void {
  useEffect(() => store.subscribe((s, prev) => {
    if (s.lastSpawned && s.lastSpawned !== prev.lastSpawned) {
      const kind = workspaceOfBlock(s.workspaces, s.lastSpawned)?.blocks[s.lastSpawned]?.kind;
      if (kind === 'terminal' || kind === 'console') typeAhead.expect(s.lastSpawned);
      activePane.getState().setActive(s.lastSpawned);
    }
    if (s.pendingFocus && s.pendingFocus !== prev.pendingFocus) {
      const ws = workspaceOfBlock(s.workspaces, s.pendingFocus);
      if (ws) s.setActiveWorkspace(ws.id);
      activePane.getState().setActive(s.pendingFocus);
      s.clearPendingFocus();
    }
  }), [store, activePane, typeAhead]);
}

// Keys pressed where no element has the focus, while a new terminal pane is
// on its way to taking the keyboard, are kept for it (typeAhead.ts).
export function useTypeAhead(typeAhead: TypeAhead): void {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { target } = e;
      // The clicked element that opened the pane is gone: its keys land on the page itself.
      const nowhere = target === document.body || target === document.documentElement;
      if (!nowhere || !typeAhead.pressedNowhere(e)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [typeAhead]);
}

export function useAgentBridgeSync(store: StoreApi<WorkspaceState>): void {
  useEffect(() => {
    const sync = startAgentBridgeSync(store, {
      invoke: (cmd, args) => invoke(cmd, args),
      listen: (event, handler) => listen(event, handler),
      timers: realTimers,
      logError: (message, error) => console.error(message, error),
    });
    return () => sync.stop();
  }, [store]);
}

// Feeds queued tasks to enlisted terminals once a second; a hidden page
// neither feeds nor completes tasks.
export function useTaskDispatcher(
  queue: StoreApi<TaskQueueState>, store: StoreApi<WorkspaceState>, typing: SessionTyping, status: PaneStatusStore,
): void {
  useEffect(() => {
    const dispatcher = createTaskDispatcher({
      queue,
      workspaces: () => store.getState().workspaces,
      statusById: () => status.getState().byId,
      ptyWrite: typing.typeIntoSession,
      watchEnd(ptyId, ended) {
        let stopped = false;
        let stop: (() => void) | null = null;
        listen(`pty:${ptyId}:exit`, () => ended()).then((unlisten) => {
          if (stopped) unlisten();
          else stop = unlisten;
        }, (e) => console.warn('listening for a session end failed', e));
        return () => {
          stopped = true;
          stop?.();
        };
      },
      timers: realTimers,
      logError: (message, error) => console.warn(message, error),
    });
    const handle = setInterval(() => {
      if (!document.hidden) dispatcher.tick(Date.now());
    }, DISPATCH_TICK_MS);
    return () => clearInterval(handle);
  }, [queue, store, typing, status]);
}

// A web pane that left every workspace has its native view closed.
export function useCloseRemovedWebPanes(store: StoreApi<WorkspaceState>): void {
  useEffect(() => {
    let known = webPaneIds(store.getState().workspaces);
    return store.subscribe((s, prev) => {
      if (s.workspaces === prev.workspaces) return;
      const now = webPaneIds(s.workspaces);
      for (const id of removedWebPanes(known, now)) invoke('web_close', { id }).catch(() => {});
      known = now;
    });
  }, [store]);
}

// The page never opens windows of its own: a web address goes to the
// desktop's browser, anything else is refused.
// What an extension's download saved (the main view's own downloads are
// reported here), as a toast that stays long enough to read the path.
export function useMainViewDownloads(pushToast: PushToast): void {
  useEffect(() => {
    let unlisten: (() => void) | null = null;
    let gone = false;
    listen(MAIN_VIEW_DOWNLOAD_EVENT, (e) => {
      if (isDownloadOutcome(e.payload)) pushToast(downloadNote(e.payload), e.payload.path ? 'success' : 'error', DOWNLOAD_TOAST_MS);
    }).then((off) => { if (gone) off(); else unlisten = off; }).catch(() => {});
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [pushToast]);
}

export function useExternalOpen(): void {
  useEffect(() => {
    const original = window.open;
    window.open = ((url?: string | URL) => {
      const text = url === undefined ? '' : String(url);
      if (isWebAddress(text)) invoke('open_external', { url: text }).catch((e) => console.warn('opening in the browser failed', e));
      else console.warn(`refused to open a window for ${text || '(no address)'}`);
      return null;
    }) as typeof window.open;
    return () => { window.open = original; };
  }, []);
}
