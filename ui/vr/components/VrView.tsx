// The VR preview ("the observatory"): the active workspace's terminal and
// console panes as bodies orbiting a core, warping into one of them (the
// workspace's panes with that one maximized), its keys, and the headset
// status panel with the presence probe's refresh.

import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { invoke } from '../../ipc';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { createPaneFocuser } from '../../desktop/model/paneFocus';
import { activeOf } from '../../workspace/model/workspaceStore';
import type { Workspace } from '../../workspace/model/types';
import { bodiesOf, warpGlowColor } from '../model/orbits';
import { cycleTarget, longestAwaiting, VR_FOOTER, vrKeyAction } from '../model/vrKeys';
import { isTypingTarget } from '../../base/page/typingTarget';
import { needsAttention, type VrStore } from '../model/vrStore';
import { warpedWorkspace } from '../model/warp';
import { StarCanvas } from './StarCanvas';
import { VrStatusPanel } from './VrStatusPanel';
import './vr.css';

const REFRESH_WAIT_MS = 10_000;

function useRefresh(vrStore: VrStore): { probing: boolean; refresh(): void } {
  const probeMs = useSlice(vrStore, (s) => s.status?.last_probe_ms ?? null);
  const [waitingFrom, setWaitingFrom] = useState<number | null | undefined>(undefined);
  useEffect(() => {
    if (waitingFrom === undefined) return;
    if (probeMs !== waitingFrom) return setWaitingFrom(undefined);
    const timer = setTimeout(() => setWaitingFrom(undefined), REFRESH_WAIT_MS);
    return () => clearTimeout(timer);
  }, [waitingFrom, probeMs]);
  const refresh = () => {
    setWaitingFrom(probeMs);
    invoke('vr_refresh').catch(() => setWaitingFrom(undefined));
  };
  return { probing: waitingFrom !== undefined, refresh };
}

export interface VrViewProps {
  // The workspace's panes, with the warped one maximized.
  renderWarped(workspace: Workspace): ReactNode;
}

export default function VrView({ renderWarped }: VrViewProps) {
  const { workspaceStore, paneStatus, vrStore, activePane, flags, terminals } = useProgram();
  const focusPane = useMemo(() => createPaneFocuser({
    setActivePane: (id) => activePane.getState().setActive(id),
    focusTerminal: (blockId) => terminals.focus(blockId),
    timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) },
  }), [activePane, terminals]);
  const ws = useSlice(workspaceStore, (s) => activeOf(s));
  const view = useSlice(vrStore, (s) => s.view);
  const focusedId = useSlice(vrStore, (s) => s.focusedBlockId);
  const status = useSlice(vrStore, (s) => s.status);
  const byId = useSlice(paneStatus, (s) => s.byId);
  const bodies = useMemo(() => bodiesOf(ws), [ws]);
  const [panelOpen, setPanelOpen] = useState(() => needsAttention(status));
  const attention = needsAttention(status);
  const { probing, refresh } = useRefresh(vrStore);
  const returnButton = useRef<HTMLButtonElement>(null);

  // The panel opens by itself whenever attention becomes needed.
  const hadAttention = useRef(attention);
  useEffect(() => {
    if (attention && !hadAttention.current) setPanelOpen(true);
    hadAttention.current = attention;
  }, [attention]);

  // Back to orbit when the warped pane goes or another workspace becomes active.
  const shownWs = useRef(ws.id);
  useEffect(() => {
    const { view: v, focusedBlockId: f } = vrStore.getState();
    if (v === 'warped' && (shownWs.current !== ws.id || !f || !ws.blocks[f])) vrStore.getState().returnToOrbit();
    shownWs.current = ws.id;
  }, [ws, vrStore]);

  const warpTo = useCallback((blockId: string) => {
    focusPane(blockId);
    vrStore.getState().warpTo(blockId);
  }, [vrStore, focusPane]);
  const ids = useMemo(() => bodies.map((b) => b.id), [bodies]);
  const state = useRef({ ids, panelOpen, byId });
  state.current = { ids, panelOpen, byId };
  const onKey = useCallback((e: KeyboardEvent) => {
    const { view: v, focusedBlockId: f } = vrStore.getState();
    const action = vrKeyAction(e, {
      warped: v === 'warped', typingTarget: isTypingTarget(document.activeElement), modalOpen: flags.getState().modalOpen,
    });
    if (!action) return;
    if (action.kind === 'escape') {
      // Even from the warped pane's terminal, which the warp focuses: the
      // footer and the return button promise Escape as the way back.
      if (state.current.panelOpen) setPanelOpen(false);
      else if (v === 'warped') vrStore.getState().returnToOrbit();
      else vrStore.getState().disable();
    } else {
      const target = action.kind === 'awaiting'
        ? longestAwaiting(state.current.ids, state.current.byId)
        : cycleTarget(state.current.ids, f, action);
      if (!target) return;
      warpTo(target);
    }
    e.preventDefault();
    e.stopPropagation();
  }, [vrStore, warpTo, flags]);
  useEffect(() => {
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [onKey]);

  const warped = view === 'warped' && focusedId ? warpedWorkspace(ws, focusedId) : null;
  const warpedBody = useMemo(() => (warped ? renderWarped(warped) : null), [warped, renderWarped]);
  useOverlay(warped !== null, returnButton);
  const awaiting = bodies.filter((b) => byId[b.id]?.status === 'awaiting');
  const loaderMissing = status !== null && status.loader_ok === false;

  return (
    <section className="zarn-vr" aria-label="VR preview">
      <header className="zarn-vr-header">
        <h1 className="zarn-vr-title">◈ THE OBSERVATORY <span className="zarn-vr-tag">VR PREVIEW</span></h1>
        <span className="zarn-spacer" />
        <button type="button" className={`zarn-vr-button${attention ? ' is-attention' : ''}`} title="Headset presence + diagnostics"
          aria-pressed={panelOpen} onClick={() => setPanelOpen((o) => !o)}>STATUS</button>
        <button type="button" className="zarn-vr-button" disabled={loaderMissing}
          title={loaderMissing ? 'Probing unavailable — the OpenXR loader is missing (reinstall Zarn)' : 'Re-run the OpenXR presence probe'}
          onClick={refresh}>{probing ? '…' : <><span aria-hidden="true">⟳</span> REFRESH</>}</button>
        <button type="button" className="zarn-vr-button" title="Exit VR mode — back to the cockpit"
          onClick={() => vrStore.getState().disable()}>⤡ EXIT</button>
      </header>
      <div className="zarn-vr-body">
        {warped ? (
          <div className="zarn-vr-warped" style={{ boxShadow: `inset 0 0 40px ${warpGlowColor(byId[focusedId!]?.status)}` }}>
            {warpedBody}
            <button ref={returnButton} type="button" className="zarn-vr-return" onClick={() => vrStore.getState().returnToOrbit()}
              title="Return to the star-map — Esc · Alt+[ ] cycle panes · Alt+1-9 jump · Alt+W oldest awaiting">↩ RETURN TO ORBIT</button>
          </div>
        ) : (
          <>
            <StarCanvas bodies={bodies} records={byId} onWarp={warpTo} />
            {awaiting.length > 0 && (
              <aside className="zarn-vr-awaiting" aria-label="AWAITING YOU">
                <h2>AWAITING YOU</h2>
                {awaiting.map((b) => <button key={b.id} type="button" onClick={() => warpTo(b.id)}>{b.label}</button>)}
              </aside>
            )}
          </>
        )}
        {panelOpen && <VrStatusPanel status={status} onClose={() => setPanelOpen(false)} />}
      </div>
      <footer className="zarn-vr-footer">{warped ? VR_FOOTER.warped : VR_FOOTER.ambient}</footer>
    </section>
  );
}
