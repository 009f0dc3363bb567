// Draws one frame of the VR star map on a 2D canvas: the orbit rings, the
// core star with its breathing glow and token ring, and every body with its
// glow, disc, token arc and status effect. Everything grows out of the
// centre over the first 900 ms. The caller runs the frames; this keeps only
// the sparks between them.

import {
  bodyAlpha, bodyColor, bodySize, tokenFill, type Accents, type OrbitLayout,
} from '../model/orbits';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';

export interface Scene {
  layout: OrbitLayout;
  records: Readonly<Record<string, PaneStatusRecord>>;
  accents: Accents;
  tokenShare: number;
  enteredAt: number;
}

interface Spark { x: number; y: number; vx: number; vy: number; born: number; color: string }

const TAU = Math.PI * 2;

// A circle path; a negative radius (which the canvas refuses with an error) draws nothing.
function circle(ctx: CanvasRenderingContext2D, x: number, y: number, r: number, from = 0, to = TAU): void {
  ctx.beginPath();
  ctx.arc(x, y, Math.max(0, r), from, to);
}
const easeOutCubic = (t: number) => 1 - (1 - t) ** 3;

// How long everything takes to grow out of the centre.
export const GROW_MS = 900;

export class StarMapPainter {
  private sparks: Spark[] = [];
  private lastSpark = new Map<string, number>();

  // `now` is the frame's clock (for motion); `wallNow` the wall clock the
  // status times are kept in (for the effects after a status change).
  draw(ctx: CanvasRenderingContext2D, scene: Scene, now: number, wallNow: number, width: number, height: number): void {
    const { layout, records, accents } = scene;
    const grow = easeOutCubic(Math.min(1, Math.max(0, (now - scene.enteredAt) / GROW_MS)));
    ctx.clearRect(0, 0, width, height);
    const { cx, cy } = layout;

    ctx.lineWidth = 1;
    ctx.strokeStyle = 'rgba(255,255,255,0.05)';
    for (const r of layout.radii) {
      circle(ctx, cx, cy, r * grow, 0, TAU);
      ctx.stroke();
    }
    this.drawCore(ctx, cx, cy, grow, now, accents.magenta, scene.tokenShare);

    for (const p of layout.placements) {
      const record = records[p.id];
      const status = record?.status ?? 'idle';
      const color = bodyColor(status, accents);
      const wobble = Math.sin(now / 900 + p.angle * 7) * 3.5;
      const radius = (p.radius + wobble) * grow;
      const x = cx + radius * Math.cos(p.angle);
      const y = cy + radius * Math.sin(p.angle);
      const fill = tokenFill(record);
      const size = bodySize(fill) * grow;
      const sinceChange = wallNow - (record?.statusSince ?? -Infinity);
      this.drawEffect(ctx, status, { x, y, cx, cy, size, color, angle: p.angle, radius, now, sinceChange, id: p.id });
      const glow = ctx.createRadialGradient(x, y, 0, x, y, size * 2.6);
      glow.addColorStop(0, withAlpha(color, 0.45));
      glow.addColorStop(1, withAlpha(color, 0));
      ctx.fillStyle = glow;
      circle(ctx, x, y, size * 2.6, 0, TAU);
      ctx.fill();
      ctx.fillStyle = withAlpha(color, bodyAlpha(status));
      circle(ctx, x, y, size, 0, TAU);
      ctx.fill();
      if (fill > 0) {
        ctx.strokeStyle = withAlpha(color, 0.8);
        ctx.lineWidth = 1.5;
        circle(ctx, x, y, size + 3.5, -Math.PI / 2, -Math.PI / 2 + TAU * fill);
        ctx.stroke();
      }
    }
    this.drawSparks(ctx, now);
  }

  private drawCore(ctx: CanvasRenderingContext2D, cx: number, cy: number, grow: number, now: number, magenta: string, share: number) {
    const breathe = 1 + 0.05 * Math.sin(now / 700);
    const glowR = 46 * grow * breathe;
    const glow = ctx.createRadialGradient(cx, cy, 0, cx, cy, glowR);
    glow.addColorStop(0, withAlpha(magenta, 0.5));
    glow.addColorStop(1, withAlpha(magenta, 0));
    ctx.fillStyle = glow;
    circle(ctx, cx, cy, glowR, 0, TAU);
    ctx.fill();
    const long = 16 * grow;
    const short = 4 * grow;
    ctx.fillStyle = magenta;
    ctx.beginPath();
    for (let i = 0; i < 8; i += 1) {
      const a = (i * Math.PI) / 4 - Math.PI / 2;
      const r = i % 2 === 0 ? long : short;
      const px = cx + r * Math.cos(a);
      const py = cy + r * Math.sin(a);
      if (i === 0) ctx.moveTo(px, py);
      else ctx.lineTo(px, py);
    }
    ctx.closePath();
    ctx.fill();
    ctx.lineWidth = 2;
    ctx.strokeStyle = 'rgba(255,255,255,0.08)';
    circle(ctx, cx, cy, 24 * grow, 0, TAU);
    ctx.stroke();
    if (share > 0) {
      ctx.strokeStyle = withAlpha(magenta, 0.9);
      circle(ctx, cx, cy, 24 * grow, -Math.PI / 2, -Math.PI / 2 + TAU * share);
      ctx.stroke();
    }
  }

  private drawEffect(ctx: CanvasRenderingContext2D, status: string, b: {
    x: number; y: number; cx: number; cy: number; size: number; color: string; angle: number; radius: number; now: number;
    sinceChange: number; id: string;
  }) {
    const { x, y, size, color, now } = b;
    ctx.lineWidth = 1.5;
    if (status === 'thinking') {
      const cycle = (now % 1400) / 1400;
      for (let i = 1; i <= 6; i += 1) {
        const a = b.angle - i * 0.045 - cycle * 0.02;
        ctx.fillStyle = withAlpha(color, 0.5 * (1 - i / 7));
        circle(ctx, b.cx + b.radius * Math.cos(a), b.cy + b.radius * Math.sin(a), Math.max(1, size * (1 - i / 7) * 0.6), 0, TAU);
        ctx.fill();
      }
      const last = this.lastSpark.get(b.id) ?? 0;
      if (now - last >= 220 && this.sparks.length < 14) {
        this.lastSpark.set(b.id, now);
        const a = Math.random() * TAU;
        this.sparks.push({ x, y, vx: Math.cos(a) * 0.04, vy: Math.sin(a) * 0.04, born: now, color });
      }
    } else if (status === 'awaiting') {
      const pulse = (Math.sin(now / 250) + 1) / 2;
      ctx.strokeStyle = withAlpha(color, 0.3 + 0.5 * pulse);
      circle(ctx, x, y, size + 6 + pulse * 4, 0, TAU);
      ctx.stroke();
      if (now % 2500 < 2500 * 0.18) {
        ctx.strokeStyle = withAlpha(color, 0.45);
        ctx.beginPath();
        ctx.moveTo(x, y);
        ctx.lineTo(b.cx, b.cy);
        ctx.stroke();
      }
    } else if (status === 'speaking') {
      const t = (now % 2000) / 2000;
      ctx.strokeStyle = withAlpha(color, 0.6 * (1 - t));
      circle(ctx, x, y, size + 38 * t, 0, TAU);
      ctx.stroke();
    } else if (status === 'done' && b.sinceChange >= 0 && b.sinceChange < 700) {
      const t = b.sinceChange / 700;
      ctx.strokeStyle = withAlpha(color, 0.7 * (1 - t));
      circle(ctx, x, y, size + 30 * t, 0, TAU);
      ctx.stroke();
    } else if (status === 'error' && b.sinceChange >= 0 && b.sinceChange < 600) {
      const on = Math.floor(b.sinceChange / 100) % 2 === 0;
      if (on) {
        ctx.strokeStyle = withAlpha(color, 0.9);
        circle(ctx, x, y, size + 7, 0, TAU);
        ctx.stroke();
      }
    }
  }

  private drawSparks(ctx: CanvasRenderingContext2D, now: number) {
    this.sparks = this.sparks.filter((s) => now - s.born < 600);
    for (const s of this.sparks) {
      const age = now - s.born;
      ctx.fillStyle = withAlpha(s.color, 0.8 * (1 - age / 600));
      circle(ctx, s.x + s.vx * age, s.y + s.vy * age, 1.4, 0, TAU);
      ctx.fill();
    }
  }
}

// "#RRGGBB" or "rgb(r g b)" with the given alpha.
export function withAlpha(color: string, alpha: number): string {
  const hex = /^#([0-9a-f]{6})$/i.exec(color);
  if (hex) {
    const n = parseInt(hex[1]!, 16);
    return `rgba(${n >> 16},${(n >> 8) & 255},${n & 255},${alpha})`;
  }
  const rgb = /^rgb\((\d+)[ ,]+(\d+)[ ,]+(\d+)\)$/.exec(color);
  if (rgb) return `rgba(${rgb[1]},${rgb[2]},${rgb[3]},${alpha})`;
  return color;
}
