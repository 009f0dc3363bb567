// How the status bar's gauges and the performance overlay turn native
// samples into text and colour.

export type GaugeTone = 'error' | 'waiting' | 'accent';

export interface GaugeView {
  text: string;
  // Bar width in percent (0 when there is no value).
  bar: number;
  tone: GaugeTone;
  // Tooltip of a gauge without data ("CPU no data").
  tooltip: string | null;
}

export function gaugeView(label: string, value: unknown, available: boolean): GaugeView {
  if (!available || typeof value !== 'number' || !Number.isFinite(value)) {
    return { text: '—', bar: 0, tone: 'accent', tooltip: `${label} no data` };
  }
  const v = Math.min(100, Math.max(0, value));
  const tone: GaugeTone = v >= 85 ? 'error' : v >= 60 ? 'waiting' : 'accent';
  return { text: `${Math.round(v)}%`, bar: Math.max(4, v), tone, tooltip: null };
}

export const metricsTooltip = (available: boolean): string =>
  available ? 'System utilization' : 'System metrics — needs backend build';

export function uptimeText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}m ${s % 60}s`;
}

export type PerfTone = 'done' | 'waiting' | 'error';

export const fpsTone = (fps: number): PerfTone => (fps >= 55 ? 'done' : fps >= 30 ? 'waiting' : 'error');

export function rssView(rssMb: unknown): { text: string; tone: PerfTone } {
  if (typeof rssMb !== 'number' || !Number.isFinite(rssMb)) return { text: '—', tone: 'done' };
  const tone: PerfTone = rssMb > 1024 ? 'error' : rssMb > 512 ? 'waiting' : 'done';
  return { text: `${Math.round(rssMb)} MB`, tone };
}

// Frames counted over windows of at least 500 ms.
export class FpsCounter {
  #frames = 0;
  #since: number;
  constructor(now: number) {
    this.#since = now;
  }
  // One animation frame at `now`; returns the new figure when a window closed.
  frame(now: number): number | null {
    this.#frames += 1;
    const elapsed = now - this.#since;
    if (elapsed < 500) return null;
    const fps = Math.round((this.#frames * 1000) / elapsed);
    this.#frames = 0;
    this.#since = now;
    return fps;
  }
}
