// The command center ("The War Table"): every agent pane of every
// workspace at a glance, the panes that need the user, and a jump to any
// of them. It takes the place of the workspace area while shown; Escape,
// "✕ EXIT" and every jump leave it.

import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { startFrameLoop } from '../../base/components/frameLoop';
import type { FlagStore } from '../../base/model/uiFlags';
import { agentName, hasAgent } from '../../base/model/agentClis';
import {
  ORIGIN_TAGS, elapsedText, paneOrigin, paneTitle, statusLook, tokenText,
} from '../../workspace/model/paneLook';
import type { PaneStatusState } from '../../base/model/paneStatusStore';
import type { Block, Workspace } from '../../workspace/model/types';
import {
  PRESSURE_WARN, allIdle, blocksInLayoutOrder, moveStreak, needingAttention, starOpacity, starfield, summaryOf, type Summary,
} from '../model/commandCenter';
import type { DispatchEvent } from '../../tasks/model/task';
import { DispatchTracers } from './DispatchTracers';
import './commandCenter.css';

export interface CommandCenterProps {
  workspaces: readonly Workspace[];
  status: StoreApi<PaneStatusState>;
  // Escape leaves only while no modal is open.
  flags: FlagStore;
  now(): number;
  onJump(blockId: string): void;
  onExit(): void;
  // What the task queues add where they are built: the queued count, the
  // text of the task a pane runs, and the header and tower parts.
  queuedCount?: number;
  taskTextOf?: (blockId: string) => string | undefined;
  headerExtra?: ReactNode;
  tower?: ReactNode;
  attentionExtra?: ReactNode;
  // Failed tasks of any queue: they too need the user.
  failedCount?: number;
  // The fleet's dispatches, each drawn as a tracer once it is newer than
  // the opening.
  dispatchEvents?: readonly DispatchEvent[];
}

const isTextField = (el: Element | null) =>
  !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT' || (el as HTMLElement).isContentEditable);

// Escape leaves, taken before other handlers, unless a modal is open or the
// focus is in a text field.
function useEscapeToLeave(flags: FlagStore, onExit: () => void) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || flags.getState().modalOpen || isTextField(document.activeElement)) return;
      e.preventDefault();
      e.stopPropagation();
      onExit();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [flags, onExit]);
}

function useClock(now: () => number): number {
  const [time, setTime] = useState(now);
  useEffect(() => {
    const timer = setInterval(() => setTime(now()), 1000);
    return () => clearInterval(timer);
  }, [now]);
  return time;
}

function Constellation() {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext?.('2d');
    if (!el || !ctx) return;
    let field = starfield(1, 1, Math.random);
    let size = { w: 1, h: 1 };
    const rebuild = () => {
      const dpr = window.devicePixelRatio || 1;
      size = { w: el.clientWidth, h: el.clientHeight };
      el.width = Math.round(size.w * dpr);
      el.height = Math.round(size.h * dpr);
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
      field = starfield(size.w, size.h, Math.random);
    };
    rebuild();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(rebuild) : null;
    observer?.observe(el);
    const draw = (t: number) => {
      ctx.clearRect(0, 0, size.w, size.h);
      for (const star of field.stars) {
        ctx.fillStyle = `rgba(198, 222, 233, ${starOpacity(star, t)})`;
        ctx.beginPath();
        ctx.arc(star.x, star.y, star.r, 0, Math.PI * 2);
        ctx.fill();
      }
      field.streaks = field.streaks.map((s) => moveStreak(s, size.w, size.h));
      for (const s of field.streaks) {
        const speed = Math.hypot(s.dx, s.dy) || 1;
        const tail = { x: s.x - (s.dx / speed) * s.length, y: s.y - (s.dy / speed) * s.length };
        const gradient = ctx.createLinearGradient(tail.x, tail.y, s.x, s.y);
        gradient.addColorStop(0, 'rgba(94, 232, 255, 0)');
        gradient.addColorStop(1, `rgba(94, 232, 255, ${s.opacity})`);
        ctx.strokeStyle = gradient;
        ctx.lineWidth = 1;
        ctx.beginPath();
        ctx.moveTo(tail.x, tail.y);
        ctx.lineTo(s.x, s.y);
        ctx.stroke();
      }
    };
    const stop = startFrameLoop(draw);
    return () => {
      stop();
      observer?.disconnect();
    };
  }, []);
  return <canvas ref={canvas} className="zarn-cc-stars" aria-hidden="true" />;
}

function SummaryLine({ summary }: { summary: Summary }) {
  if (allIdle(summary)) return <span className="zarn-cc-summary">ALL IDLE · {summary.ready} READY</span>;
  const part = (n: number, word: string) => <span className={n === 0 ? 'is-zero' : undefined}>{n} {word}</span>;
  return (
    <span className="zarn-cc-summary">
      {part(summary.ready, 'READY')} · {part(summary.working, 'WORKING')} · {part(summary.awaiting, 'AWAITING')} ·{' '}
      {part(summary.queued, 'QUEUED')} ·{' '}
      <span className={summary.pressure >= PRESSURE_WARN ? 'is-hot' : undefined}>{summary.pressure}% TOKENS</span>
    </span>
  );
}

function PaneRow({ block, props, time }: { block: Block; props: CommandCenterProps; time: number }) {
  const record = useSlice(props.status, (s) => s.byId[block.id]);
  const session = block.kind === 'terminal' || block.kind === 'console';
  const look = statusLook(session ? record?.status ?? 'idle' : 'idle');
  const title = paneTitle(block);
  const task = props.taskTextOf?.(block.id);
  const origin = ORIGIN_TAGS[paneOrigin(block)];
  return (
    <button type="button" className="zarn-cc-row" data-block-id={block.id} title={`${title} — jump to pane`}
      style={{ borderLeftColor: look.color }} onClick={() => props.onJump(block.id)}>
      <span className="zarn-cc-row-head">
        <span className={`zarn-cc-dot${look.pulse ? ' is-pulsing' : ''}`} style={{ background: look.color }} />
        <span className="zarn-cc-title">{title}</span>
        <span className="zarn-cc-tag" style={{ color: origin.color }}>{origin.label}</span>
        {session && hasAgent(block.agent) && <span className="zarn-cc-tag is-agent">{agentName(block.agent)}</span>}
        <span className="zarn-cc-go" aria-hidden="true">↗</span>
      </span>
      {session && (
        <span className={`zarn-cc-row-line${task && look.pulse ? ' is-shimmering' : ''}`}>
          {task ?? `${look.label}${look.pulse && record?.statusSince ? ` · ${elapsedText(record.statusSince, time)}` : ''}`}
        </span>
      )}
      {typeof record?.tokens === 'number' && (
        <span className="zarn-cc-tokens">
          {typeof record.tokenLimit === 'number' && record.tokenLimit > 0 && (
            <span className="zarn-cc-token-bar"><span style={{ width: `${Math.min(100, (100 * record.tokens) / record.tokenLimit)}%` }} /></span>
          )}
          {tokenText(record.tokens)}
        </span>
      )}
    </button>
  );
}

function WorkspaceCard({ ws, props, time }: { ws: Workspace; props: CommandCenterProps; time: number }) {
  const byId = useSlice(props.status, (s) => s.byId);
  const blocks = blocksInLayoutOrder(ws);
  const sessions = blocks.filter((b) => b.kind === 'terminal' || b.kind === 'console');
  return (
    <section className="zarn-cc-card" data-workspace-id={ws.id}>
      <header className="zarn-cc-card-head">
        <span className="zarn-cc-card-name" style={ws.color ? { color: ws.color } : undefined}>{ws.name}</span>
        <span className="zarn-cc-card-count">{blocks.length}</span>
        <span className="zarn-cc-card-dots">
          {sessions.map((b) => {
            const look = statusLook(byId[b.id]?.status ?? 'idle');
            return <span key={b.id} className={`zarn-cc-dot${look.pulse ? ' is-pulsing' : ''}`} style={{ background: look.color }} title={look.label} />;
          })}
        </span>
      </header>
      <div className="zarn-cc-card-body">
        {blocks.length === 0 ? <p className="zarn-cc-none">no panes</p> : blocks.map((b) => <PaneRow key={b.id} block={b} props={props} time={time} />)}
      </div>
    </section>
  );
}

export function CommandCenter(props: CommandCenterProps) {
  const { workspaces, status, onExit } = props;
  const byId = useSlice(status, (s) => s.byId);
  const time = useClock(props.now);
  useEscapeToLeave(props.flags, onExit);
  // Browser panes hide their native views while it covers them.
  useOverlay(true);
  const summary = summaryOf(workspaces, byId, props.queuedCount ?? 0);
  const attention = needingAttention(workspaces, byId);
  const root = useRef<HTMLElement>(null);
  return (
    <section className="zarn-cc" aria-label="Command center" ref={root}>
      <Constellation />
      <header className="zarn-cc-head">
        <span className="zarn-cc-mark">◎</span>
        <span className="zarn-cc-name">Command</span>
        <span className="zarn-cc-dash">—</span>
        <span className="zarn-cc-subtitle">The War Table</span>
        <SummaryLine summary={summary} />
        <span className="zarn-spacer" />
        {props.headerExtra}
        <button type="button" className="zarn-cc-exit" title="Exit the War Table — back to the cockpit (Esc)" onClick={onExit}>✕ EXIT</button>
      </header>
      <div className="zarn-cc-main">
        <div className="zarn-cc-cards">
          {workspaces.map((ws) => <WorkspaceCard key={ws.id} ws={ws} props={props} time={time} />)}
        </div>
        {props.tower}
      </div>
      {(attention.length > 0 || (props.failedCount ?? 0) > 0) && (
        <footer className="zarn-cc-attention">
          <span className="zarn-cc-attention-label">NEEDS YOU</span>
          {attention.map(({ block, status: value }) => {
            const look = statusLook(value);
            const title = paneTitle(block);
            return (
              <button key={block.id} type="button" className="zarn-cc-chip" data-block-id={block.id}
                style={{ color: look.color, borderColor: look.color }} title={`${title} · ${look.label} — jump to pane`}
                onClick={() => props.onJump(block.id)}>
                <span className="zarn-cc-dot is-pulsing" style={{ background: look.color }} />{title}
              </button>
            );
          })}
          {props.attentionExtra}
        </footer>
      )}
      {props.dispatchEvents && <DispatchTracers events={props.dispatchEvents} center={root} now={props.now} />}
    </section>
  );
}
