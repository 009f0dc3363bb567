// The star map spends animation frames only while it can be seen: none
// while the page is hidden, again once it shows, none after it unmounts.
// Without a GPU it is four quarters, and once grown a frame repaints one of
// them in turn.

import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Body } from '../model/orbits';
import { mapTiles, StarCanvas } from './StarCanvas';

const gpu = vi.hoisted(() => ({ answer: true as boolean | null }));
vi.mock('../../base/page/programGpu', () => ({ programGpu: () => Promise.resolve(gpu.answer) }));

// Each canvas's context counts the frames drawn into it (one clear each).
const cleared = new Map<HTMLCanvasElement, number>();
const contextOf = (canvas: HTMLCanvasElement) => new Proxy({}, {
  get: (_t, name) => {
    if (name === 'createRadialGradient') return () => ({ addColorStop: () => {} });
    if (name === 'clearRect') return () => void cleared.set(canvas, (cleared.get(canvas) ?? 0) + 1);
    return () => {};
  },
  set: () => true,
}) as CanvasRenderingContext2D;

let frames: Map<number, FrameRequestCallback>;
let hidden = false;

beforeEach(() => {
  frames = new Map();
  let next = 1;
  vi.stubGlobal('requestAnimationFrame', (run: FrameRequestCallback) => { frames.set(next, run); return next++; });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => void frames.delete(id));
  cleared.clear();
  gpu.answer = true;
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) { return contextOf(this); } as never);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
  vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  hidden = false;
});

const runFrames = (now = performance.now()) => act(() => {
  const due = [...frames.values()];
  frames.clear();
  due.forEach((run) => run(now));
});

const bodies: Body[] = [{ id: 'b1', label: 'sh', block: { id: 'b1', kind: 'terminal', title: 'sh' } }];

describe('star map frames', () => {
  it('stops while the page is hidden and goes on when it shows; none after unmount', () => {
    const view = render(<StarCanvas bodies={bodies} records={{}} onWarp={() => {}} />);
    expect(frames.size).toBe(1);
    runFrames();
    runFrames();
    expect(view.container.querySelector<HTMLElement>('.zarn-vr-canvas')!.dataset.frames).toBe('2');

    hidden = true;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(frames.size).toBe(0);
    runFrames();
    expect(view.container.querySelector<HTMLElement>('.zarn-vr-canvas')!.dataset.frames).toBe('2');

    hidden = false;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(frames.size).toBe(1);
    runFrames();
    expect(view.container.querySelector<HTMLElement>('.zarn-vr-canvas')!.dataset.frames).toBe('3');

    view.unmount();
    expect(frames.size).toBe(0);
  });

  it('without a GPU paints all four quarters while growing and when new, then one a frame in turn', async () => {
    gpu.answer = false;
    const view = render(<StarCanvas bodies={bodies} records={{}} onWarp={() => {}} />);
    await act(async () => {});
    const tiles = [...view.container.querySelectorAll('canvas')];
    expect(tiles.map((t) => [t.style.left, t.style.top, t.style.width, t.style.height])).toEqual([
      ['0px', '0px', '400px', '300px'], ['400px', '0px', '400px', '300px'],
      ['0px', '300px', '400px', '300px'], ['400px', '300px', '400px', '300px'],
    ]);
    const counts = () => tiles.map((t) => cleared.get(t) ?? 0);
    const start = performance.now();
    runFrames(start);
    runFrames(start + 100);
    expect(counts()).toEqual([2, 2, 2, 2]);
    // Grown: each frame paints one quarter, and four frames paint each once.
    const painted: number[] = [];
    for (let i = 0; i < 8; i += 1) {
      const before = counts();
      runFrames(start + 1000 + 16 * i);
      const more = counts().map((n, t) => n - before[t]!);
      expect(more.filter((n) => n > 0)).toEqual([1]);
      painted.push(more.indexOf(1));
    }
    expect(new Set(painted.slice(0, 4)).size).toBe(4);
    expect(painted.slice(4)).toEqual(painted.slice(0, 4));
    view.unmount();
  });

  it('with a GPU, or not knowing, paints one canvas every frame', async () => {
    for (const answer of [true, null]) {
      gpu.answer = answer;
      const view = render(<StarCanvas bodies={bodies} records={{}} onWarp={() => {}} />);
      await act(async () => {});
      const tiles = [...view.container.querySelectorAll('canvas')];
      expect(tiles).toHaveLength(1);
      for (let i = 0; i < 3; i += 1) runFrames(performance.now() + 1000 + 16 * i);
      expect(cleared.get(tiles[0]!)).toBe(3);
      view.unmount();
      cleared.clear();
    }
  });
});

describe('map tiles', () => {
  it.each([
    [800, 600, 1, [[0, 0, 800, 600]]],
    [801, 601, 2, [[0, 0, 401, 301], [401, 0, 400, 301], [0, 301, 401, 300], [401, 301, 400, 300]]],
  ])('%i × %i cut %i per side covers it in whole pixels', (w, h, n, expected) => {
    expect(mapTiles(w, h, n).map((t) => [t.x, t.y, t.w, t.h])).toEqual(expected);
  });
});
