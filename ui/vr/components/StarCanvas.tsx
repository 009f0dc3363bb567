// The star map's canvas, sized to its box at the device pixel ratio, drawn
// once per animation frame only while it is mounted and the page is visible
// (no frames are spent off screen). Its bodies' label buttons sit 24 px
// below them; a click on the map warps to the nearest body within 28 px.
//
// Drawn in software, a frame that repaints the whole map costs several
// display frames. There the map is four canvases, a quarter each, and a
// frame repaints one of them in turn (all four while the map grows in), so
// each quarter moves about as often as the whole map could and the page's
// frames stay short.

import { useEffect, useMemo, useRef, useState } from 'react';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';
import { useDrawnInSoftware } from '../../base/components/useDrawnInSoftware';
import { DEFAULT_ACCENTS, nearestBody, orbitLayout, tokenShare, type Accents, type Body } from '../model/orbits';
import { GROW_MS, StarMapPainter } from './starMap';

const ACCENT_READ_MS = 500;

export interface Tile { x: number; y: number; w: number; h: number }

// The map cut into `perSide` × `perSide` tiles of whole pixels.
export function mapTiles(width: number, height: number, perSide: number): Tile[] {
  const cut = (size: number, i: number) => Math.round((size * i) / perSide);
  const tiles: Tile[] = [];
  for (let row = 0; row < perSide; row += 1) {
    for (let col = 0; col < perSide; col += 1) {
      const x = cut(width, col);
      const y = cut(height, row);
      tiles.push({ x, y, w: cut(width, col + 1) - x, h: cut(height, row + 1) - y });
    }
  }
  return tiles;
}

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
  const map = useRef<HTMLDivElement>(null);
  const { width, height } = useBoxSize(box);
  // Two tiles a side once the program says there is no GPU.
  const perSide = useDrawnInSoftware() ? 2 : 1;
  const tiles = useMemo(() => mapTiles(width, height, perSide), [width, height, perSide]);
  const ids = useMemo(() => bodies.map((b) => b.id), [bodies]);
  const layout = useMemo(() => orbitLayout(ids, width, height), [ids, width, height]);
  const scene = useRef({ layout, records, accents: DEFAULT_ACCENTS, tokenShare: 0, enteredAt: performance.now() });
  scene.current.layout = layout;
  scene.current.records = records;
  scene.current.tokenShare = tokenShare(ids.map((id) => records[id]));

  useEffect(() => {
    const holder = map.current;
    if (!holder || width === 0 || height === 0) return;
    const ratio = window.devicePixelRatio || 1;
    const drawn = [...holder.querySelectorAll('canvas')].map((el, i) => {
      const tile = tiles[i]!;
      el.width = Math.round(tile.w * ratio);
      el.height = Math.round(tile.h * ratio);
      return { tile, ctx: el.getContext('2d') };
    });
    if (drawn.some((d) => !d.ctx)) return;
    const painter = new StarMapPainter();
    let frame: number | null = null;
    let accentsAt = -Infinity;
    let turn = 0;
    // New canvases are blank: the first frame paints them all.
    let fresh = true;
    const paint = (now: number) => {
      frame = null;
      if (document.hidden) return;
      if (now - accentsAt >= ACCENT_READ_MS) {
        scene.current.accents = readAccents();
        accentsAt = now;
      }
      const growing = now - scene.current.enteredAt < GROW_MS;
      const due = growing || fresh ? drawn : [drawn[turn % drawn.length]!];
      turn += 1;
      fresh = false;
      for (const { tile, ctx } of due) {
        ctx!.setTransform(ratio, 0, 0, ratio, -tile.x * ratio, -tile.y * ratio);
        painter.draw(ctx!, scene.current, now, Date.now(), width, height);
      }
      holder.dataset.frames = String(Number(holder.dataset.frames ?? 0) + 1);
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
  }, [width, height, tiles]);

  const onMapClick = (e: React.MouseEvent<HTMLDivElement>) => {
    const r = e.currentTarget.getBoundingClientRect();
    const id = nearestBody(layout.placements, e.clientX - r.left, e.clientY - r.top);
    if (id) onWarp(id);
  };

  return (
    <div ref={setBox} className="zarn-vr-map">
      <div ref={map} className="zarn-vr-canvas" style={{ width, height }} onClick={onMapClick}>
        {tiles.map((t) => (
          <canvas key={`${t.x},${t.y},${t.w},${t.h}`} className="zarn-vr-tile" style={{ left: t.x, top: t.y, width: t.w, height: t.h }} />
        ))}
      </div>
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
