// The draw loops of the page (the star maps, the video sync, the frame
// counter) on a page whose visibility the test sets: hidden, a loop asks
// for no frame and draws nothing; shown again, it goes on.

import { describe, expect, it } from 'vitest';
import { startFrameLoop, type FramePage } from './frameLoop';

function fakePage() {
  let hidden = false;
  let nextHandle = 1;
  const frames = new Map<number, (now: number) => void>();
  const listeners = new Set<() => void>();
  let requested = 0;
  const page: FramePage = {
    requestFrame: (run) => { requested += 1; frames.set(nextHandle, run); return nextHandle++; },
    cancelFrame: (handle) => void frames.delete(handle),
    isHidden: () => hidden,
    onVisibility: (run) => { listeners.add(run); return () => listeners.delete(run); },
  };
  return {
    page,
    // Runs the frames asked for so far, as the engine does once per frame.
    frame(now: number) {
      const due = [...frames.values()];
      frames.clear();
      for (const run of due) run(now);
    },
    setHidden(value: boolean) { hidden = value; for (const run of [...listeners]) run(); },
    pending: () => frames.size,
    requested: () => requested,
    listeners: () => listeners.size,
  };
}

describe('startFrameLoop', () => {
  it('draws once per frame while shown, asks for nothing while hidden, and resumes when shown', () => {
    const page = fakePage();
    const drawn: number[] = [];
    startFrameLoop((now) => drawn.push(now), page.page);
    page.frame(16);
    page.frame(32);
    expect(drawn).toEqual([16, 32]);

    page.setHidden(true);
    expect(page.pending()).toBe(0);
    const asked = page.requested();
    for (let t = 48; t < 1000; t += 16) page.frame(t);
    expect(drawn).toEqual([16, 32]);
    expect(page.requested()).toBe(asked);

    page.setHidden(false);
    expect(page.pending()).toBe(1);
    page.frame(1008);
    expect(drawn).toEqual([16, 32, 1008]);
  });

  it('a page that starts hidden draws nothing until it is shown, and showing twice starts one loop', () => {
    const page = fakePage();
    page.setHidden(true);
    let draws = 0;
    startFrameLoop(() => { draws += 1; }, page.page);
    expect(page.pending()).toBe(0);
    page.setHidden(false);
    page.setHidden(false);
    expect(page.pending()).toBe(1);
    page.frame(16);
    expect(draws).toBe(1);
  });

  it('a frame that ran while hiding draws nothing, and a stopped loop asks for nothing and stops listening', () => {
    const page = fakePage();
    let draws = 0;
    const stop = startFrameLoop(() => { draws += 1; }, page.page);
    page.frame(16);
    stop();
    expect(page.pending()).toBe(0);
    expect(page.listeners()).toBe(0);
    page.frame(32);
    page.setHidden(true);
    page.setHidden(false);
    expect(page.pending()).toBe(0);
    expect(draws).toBe(1);
  });
});
