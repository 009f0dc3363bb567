// The still frost laid under the panes, on a fake page: drawn when the copy
// is there and again only when the panes or the window change, the panes'
// own blur dropped only while it is drawn, and nothing looked at while the
// page is hidden.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { realTimers } from '../../base/model/timers';
import type { Visibility } from '../../base/page/visibility';
import { DRAWN_FROST_CLASS, FROST_LOOK_MS, frostAddress, keepFrostDrawn, type Box, type FrostPage } from './DrawnFrost';

const TICK = FROST_LOOK_MS;

function fakePage() {
  const root = document.createElement('div');
  let hidden = false;
  const shown = new Set<() => void>();
  const visibility: Visibility = {
    hidden: () => hidden,
    onVisible: (listener) => {
      shown.add(listener);
      return () => void shown.delete(listener);
    },
  };
  const state = { panes: [{ x: 6, y: 42, width: 630, height: 350 }] as Box[], view: { x: 0, y: 0, width: 1280, height: 800 } };
  const draws: Box[][] = [];
  const page: FrostPage = {
    root, timers: realTimers, visibility,
    view: () => state.view,
    panes: () => state.panes,
    load: async (address) => (address === 'blob:bad' ? null : ({ address } as unknown as CanvasImageSource)),
    draw: (_canvas, _frost, panes) => void draws.push([...panes]),
  };
  const copy = (address: string | null) => {
    if (address) {
      root.style.setProperty('--pane-frost', `url("${address}")`);
      root.classList.add('has-still-frost');
    } else {
      root.style.removeProperty('--pane-frost');
      root.classList.remove('has-still-frost');
    }
  };
  const show = (now: boolean) => {
    hidden = !now;
    if (now) shown.forEach((listener) => listener());
  };
  return { page, root, state, draws, copy, show, shown };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

describe('the still frost laid under the panes', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('draws once the copy is there, and again only when the panes or the window change', async () => {
    const f = fakePage();
    const canvas = document.createElement('canvas');
    keepFrostDrawn(canvas, f.page);
    await vi.advanceTimersByTimeAsync(TICK * 2);
    expect([f.draws.length, f.root.classList.contains(DRAWN_FROST_CLASS)]).toEqual([0, false]);
    f.copy('blob:one');
    await vi.advanceTimersByTimeAsync(TICK);
    await settle();
    expect([f.draws.length, f.root.classList.contains(DRAWN_FROST_CLASS), canvas.width, canvas.height]).toEqual([1, true, 1280, 800]);
    await vi.advanceTimersByTimeAsync(TICK * 5);
    expect(f.draws.length).toBe(1);
    f.state.panes = [...f.state.panes, { x: 646, y: 42, width: 628, height: 350 }];
    await vi.advanceTimersByTimeAsync(TICK);
    expect(f.draws.at(-1)).toHaveLength(2);
    f.state.view = { x: 0, y: 0, width: 1000, height: 700 };
    await vi.advanceTimersByTimeAsync(TICK);
    expect([f.draws.length, canvas.width]).toEqual([3, 1000]);
    f.copy('blob:two'); // a new fit, opacity or window size made a new copy
    await vi.advanceTimersByTimeAsync(TICK);
    await settle();
    expect(f.draws.length).toBe(4);
  });

  it.each([
    ['the copy goes', null],
    ['the copy cannot be read', 'blob:bad'],
  ])('gives the panes their own blur back when %s', async (_what, next) => {
    const f = fakePage();
    f.copy('blob:one');
    keepFrostDrawn(document.createElement('canvas'), f.page);
    await settle();
    expect(f.root.classList.contains(DRAWN_FROST_CLASS)).toBe(true);
    f.copy(next);
    await vi.advanceTimersByTimeAsync(TICK);
    await settle();
    expect(f.root.classList.contains(DRAWN_FROST_CLASS)).toBe(false);
  });

  it('looks at nothing and keeps no timer while the page is hidden', async () => {
    const f = fakePage();
    f.copy('blob:one');
    keepFrostDrawn(document.createElement('canvas'), f.page);
    await settle();
    f.show(false);
    await vi.advanceTimersByTimeAsync(TICK);
    expect(vi.getTimerCount()).toBe(0);
    f.state.panes = [];
    await vi.advanceTimersByTimeAsync(TICK * 10);
    expect(f.draws.length).toBe(1);
    f.show(true);
    expect(f.draws.at(-1)).toEqual([]);
    expect(vi.getTimerCount()).toBe(1);
  });

  it('leaves no timer, no listener and no class once stopped', async () => {
    const f = fakePage();
    f.copy('blob:one');
    const stop = keepFrostDrawn(document.createElement('canvas'), f.page);
    await settle();
    stop();
    expect([vi.getTimerCount(), f.shown.size, f.root.classList.contains(DRAWN_FROST_CLASS)]).toEqual([0, 0, false]);
  });
});

describe('frostAddress', () => {
  it.each([
    ['url("blob:zarn://app/1f2e")', 'blob:zarn://app/1f2e'],
    ['  url("blob:x")  ', 'blob:x'],
    ['', null],
    ['none', null],
    ['url(blob:x)', null],
  ])('%j → %j', (value, address) => {
    expect(frostAddress(value)).toBe(address);
  });
});
