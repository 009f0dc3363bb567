// The star map's canvas, sized to its box at the device pixel ratio, drawn
// once per animation frame only while it is mounted and the page is visible
// (no frames are spent off screen). Its bodies' label buttons sit 24 px
// below them; a click on the map warps to the nearest body within 28 px.

import { useEffect, useMemo, useRef, useState } from 'react';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';
import { DEFAULT_ACCENTS, nearestBody, orbitLayout, tokenShare, type Accents, type Body } from '../model/orbits';
import { StarMapPainter } from './starMap';

const ACCENT_READ_MS = 500;

function readAccents(): Accents {
  const css = getComputedStyle(document.documentElement);
  const channel = (name: string, fallback: string) => {
    const v = css.getPropertyValue(name).trim();
    return /^\d+\s+\d+\s+\d+$/.test(v) ? `rgb(${v.split(/\s+/).join(' ')})` : fallback;
  };
  return { cyan: channel('--accent-cyan', DEFAULT_ACCENTS.cyan), magenta: channel('--accent-magenta', DEFAULT_ACCENTS.magenta) };
}

function useBoxSize(el: HTMLElement | null): { width: number; height: number } {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    if (!el) return;
    const measure = () => setSize((old) => (old.width === el.clientWidth && old.height === el.clientHeight
      ? old : { width: el.clientWidth, height: el.clientHeight }));
    measure();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(el);
    return () => observer?.disconnect();
  }, [el]);
  return size;
}

export interface StarCanvasProps {
  bodies: readonly Body[];
  // Each pane's live status, which colours and sizes its body.
  records: Record<string, PaneStatusRecord>;
  onWarp(id: string): void;
}

export function StarCanvas({ bodies, records, onWarp }: StarCanvasProps) {
  const [box, setBox] = useState<HTMLDivElement | null>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const { width, height } = useBoxSize(box);
  const ids = useMemo(() => bodies.map((b) => b.id), [bodies]);
  const layout = useMemo(() => orbitLayout(ids, width, height), [ids, width, height]);
  const scene = useRef({ layout, records, accents: DEFAULT_ACCENTS, tokenShare: 0, enteredAt: performance.now() });
  scene.current.layout = layout;
  scene.current.records = records;
  scene.current.tokenShare = tokenShare(ids.map((id) => records[id]));

  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext('2d');
    if (!el || !ctx || width === 0 || height === 0) return;
    const ratio = window.devicePixelRatio || 1;
    el.width = Math.round(width * ratio);
    el.height = Math.round(height * ratio);
    const painter = new StarMapPainter();
    let frame: number | null = null;
    let accentsAt = -Infinity;
    const paint = (now: number) => {
      frame = null;
      if (document.hidden) return;
      if (now - accentsAt >= ACCENT_READ_MS) {
        scene.current.accents = readAccents();
        accentsAt = now;
      }
      ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
      painter.draw(ctx, scene.current, now, Date.now(), width, height);
      el.dataset.frames = String(Number(el.dataset.frames ?? 0) + 1);
      frame = requestAnimationFrame(paint);
    };
    const start = () => { if (frame === null && !document.hidden) frame = requestAnimationFrame(paint); };
    const onVisibility = () => {
      if (document.hidden && frame !== null) {
        cancelAnimationFrame(frame);
        frame = null;
      } else start();
    };
    start();
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [width, height]);

  const onMapClick = (e: React.MouseEvent<HTMLCanvasElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const id = nearestBody(layout.placements, e.clientX - r.left, e.clientY - r.top);
    if (id) onWarp(id);
  };

  return (
    <div ref={setBox} className="zarn-vr-map">
      <canvas ref={canvas} className="zarn-vr-canvas" style={{ width, height }} onClick={onMapClick} />
      {bodies.map((b, i) => {
        const p = layout.placements[i];
        if (!p) return null;
        return (
          <button key={b.id} type="button" className="zarn-vr-label" title={`Warp to ${b.label}`} data-block-id={b.id}
            style={{ left: p.x, top: p.y + 24, animationDelay: `${i * 40}ms` }} onClick={() => onWarp(b.id)}>{b.label}</button>
        );
      })}
      {bodies.length === 0 && <p className="zarn-vr-empty">no panes yet — spawn an agent</p>}
    </div>
  );
}
