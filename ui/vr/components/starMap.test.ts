// The star map painter draws every status effect right after a change of
// status without asking the canvas for anything it refuses (a negative
// radius throws, and a throw would end the frames).

import { describe, expect, it } from 'vitest';
import { DEFAULT_ACCENTS, orbitLayout } from '../model/orbits';
import { StarMapPainter } from './starMap';

function strictContext(): { ctx: CanvasRenderingContext2D; arcs: number } {
  const counter = { arcs: 0 };
  const ctx = new Proxy({}, {
    get: (_t, name) => {
      if (name === 'arc') return (_x: number, _y: number, r: number) => {
        if (!(r >= 0)) throw new RangeError(`IndexSizeError: negative or NaN radius ${r}`);
        counter.arcs += 1;
      };
      if (name === 'createRadialGradient') return (...args: number[]) => {
        if (args.some((v) => !Number.isFinite(v)) || args[2]! < 0 || args[5]! < 0) throw new RangeError('bad gradient');
        return { addColorStop: () => {} };
      };
      return () => {};
    },
    set: () => true,
  }) as CanvasRenderingContext2D;
  return { ctx, get arcs() { return counter.arcs; } };
}

describe('star map painter', () => {
  it.each(['thinking', 'awaiting', 'speaking', 'done', 'error', 'idle'])('draws "%s" from the change on', (status) => {
    const ids = ['a', 'b', 'c'];
    const wall = 1_750_000_000_000;
    const records = Object.fromEntries(ids.map((id) => [id, { status, statusSince: wall, tokens: 10, tokenLimit: 100 }]));
    const painter = new StarMapPainter();
    const canvas = strictContext();
    const scene = { layout: orbitLayout(ids, 800, 600), records, accents: DEFAULT_ACCENTS, tokenShare: 0.1, enteredAt: 0 };
    // Frame clock and wall clock apart, as in the page; before, at and after the change.
    for (const [frame, offset] of [[0, -50], [16, 0], [500, 300], [1400, 650], [5000, 4000]]) {
      expect(() => painter.draw(canvas.ctx, scene, frame!, wall + offset!, 800, 600)).not.toThrow();
    }
    expect(canvas.arcs).toBeGreaterThan(0);
  });
});
