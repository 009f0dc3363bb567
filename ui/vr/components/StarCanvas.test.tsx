// The star map spends animation frames only while it can be seen: none
// while the page is hidden, again once it shows, none after it unmounts.

import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Body } from '../model/orbits';
import { StarCanvas } from './StarCanvas';

const context = new Proxy({}, {
  get: (_t, name) => (name === 'createRadialGradient' ? () => ({ addColorStop: () => {} }) : () => {}),
  set: () => true,
}) as CanvasRenderingContext2D;

let frames: Map<number, FrameRequestCallback>;
let hidden = false;

beforeEach(() => {
  frames = new Map();
  let next = 1;
  vi.stubGlobal('requestAnimationFrame', (run: FrameRequestCallback) => { frames.set(next, run); return next++; });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => void frames.delete(id));
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation((() => context) as never);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
  vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  hidden = false;
});

const runFrames = () => act(() => {
  const due = [...frames.values()];
  frames.clear();
  due.forEach((run) => run(performance.now()));
});

const bodies: Body[] = [{ id: 'b1', label: 'sh', block: { id: 'b1', kind: 'terminal', title: 'sh' } }];

describe('star map frames', () => {
  it('stops while the page is hidden and goes on when it shows; none after unmount', () => {
    const view = render(<StarCanvas bodies={bodies} records={{}} onWarp={() => {}} />);
    expect(frames.size).toBe(1);
    runFrames();
    runFrames();
    expect(view.container.querySelector('canvas')!.dataset.frames).toBe('2');

    hidden = true;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(frames.size).toBe(0);
    runFrames();
    expect(view.container.querySelector('canvas')!.dataset.frames).toBe('2');

    hidden = false;
    act(() => void document.dispatchEvent(new Event('visibilitychange')));
    expect(frames.size).toBe(1);
    runFrames();
    expect(view.container.querySelector('canvas')!.dataset.frames).toBe('3');

    view.unmount();
    expect(frames.size).toBe(0);
  });
});
