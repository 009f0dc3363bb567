// The zoom clamp and steps, and that every value set reaches the web view.

import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { clampZoom, createZoomStore } from './zoomStore';
import { gaugeView, rssView, uptimeText, FpsCounter } from './metrics';

describe('zoom', () => {
  it.each([
    // [value set, stored]
    [1.95, 2], [0.6, 0.7], [0.64, 0.7], [1.04, 1], [1.26, 1.3], [5, 2], [Number.NaN, 1],
  ])('setZoom(%d) stores %d', (value, expected) => {
    expect(clampZoom(value)).toBe(expected);
  });

  it.each([
    // [start, steps, end]
    [0.7, ['out'], 0.7],
    [1.5, Array(7).fill('in'), 2],
    [1, ['in', 'in', 'out', 'reset'], 1],
    [1, Array(3).fill('out'), 0.7],
  ] as const)('from %d, %j ends at %d', (start, steps, end) => {
    const applied: number[] = [];
    const storage = memoryStorage({ 'zarn-zoom': JSON.stringify({ state: { zoom: start }, version: 0 }) });
    const store = createZoomStore((z) => applied.push(z), { storage });
    for (const step of steps) {
      const s = store.getState();
      if (step === 'in') s.zoomIn();
      else if (step === 'out') s.zoomOut();
      else s.reset();
    }
    expect(store.getState().zoom).toBe(end);
    expect(applied[0]).toBe(start);
    expect(applied[applied.length - 1]).toBe(end);
    expect(JSON.parse(storage.getItem('zarn-zoom')!)).toEqual({ state: { zoom: end }, version: 0 });
  });

  it('a stored zoom out of range is mended at load', () => {
    const applied: number[] = [];
    createZoomStore((z) => applied.push(z), { storage: memoryStorage({ 'zarn-zoom': '{"state":{"zoom":9},"version":0}' }) });
    expect(applied).toEqual([2]);
  });
});

describe('gauges and the performance overlay', () => {
  it.each([
    // [value, available, text, bar, tone, tooltip]
    [42.4, true, '42%', 42.4, 'accent', null],
    [60, true, '60%', 60, 'waiting', null],
    [85, true, '85%', 85, 'error', null],
    [1, true, '1%', 4, 'accent', null],
    [130, true, '100%', 100, 'error', null],
    [null, true, '—', 0, 'accent', 'GPU no data'],
    [50, false, '—', 0, 'accent', 'GPU no data'],
  ])('%s (available %s) shows %s', (value, available, text, bar, tone, tooltip) => {
    expect(gaugeView('GPU', value, available)).toEqual({ text, bar, tone, tooltip });
  });

  it.each([[187, '3m 7s'], [0, '0m 0s'], [3600, '60m 0s']])('uptime %d reads %s', (s, text) => {
    expect(uptimeText(s)).toBe(text);
  });

  it.each([[100, '100 MB', 'done'], [512, '512 MB', 'done'], [512.4, '512 MB', 'waiting'], [600, '600 MB', 'waiting'], [2048, '2048 MB', 'error'], [null, '—', 'done']])(
    'rss %s reads %s', (mb, text, tone) => {
      expect(rssView(mb)).toEqual({ text, tone });
    });

  it('counts frames over windows of at least 500 ms', () => {
    const c = new FpsCounter(0);
    const out: (number | null)[] = [];
    for (let t = 16; t <= 528; t += 16) out.push(c.frame(t));
    expect(out.filter((x) => x !== null)).toEqual([Math.round((33 * 1000) / 528)]);
  });
});
