// The VR preview's rules: the hash and the orbits it gives each pane, the
// bodies' size and colour, the keys and the pane they warp to, and which
// headset status is kept.

import { describe, expect, it } from 'vitest';
import type { Workspace } from '../../workspace/model/types';
import { bodiesOf, bodyColor, bodySize, DEFAULT_ACCENTS, fnv1a, nearestBody, orbitLayout, tokenFill, tokenShare } from './orbits';
import { cycleTarget, longestAwaiting, vrKeyAction } from './vrKeys';
import { createVrStore, readVrStatus, takesInitialAnswer } from './vrStore';

describe('orbits', () => {
  it.each([
    // [text, FNV-1a 32]
    ['', 2166136261], ['a', 0xe40c292c], ['foobar', 0xbf9cf968],
    // UTF-16 code units, not bytes: "é" is one unit (0xE9), "😀" two.
    ['é', Math.imul(2166136261 ^ 0xe9, 16777619) >>> 0],
    ['😀', Math.imul((Math.imul(2166136261 ^ 0xd83d, 16777619) >>> 0) ^ 0xde00, 16777619) >>> 0],
  ])('fnv1a(%j) = %i', (text, hash) => {
    expect(fnv1a(text)).toBe(hash);
  });

  it('seven panes go on three orbits, each at the same place every time', () => {
    const ids = ['p1', 'p2', 'p3', 'p4', 'p5', 'p6', 'p7'];
    const layout = orbitLayout(ids, 1000, 800);
    const R = 400 * 0.82;
    expect(layout.radii).toEqual([0.4 * R, 0.4 * R + 0.6 * R * 0.5, R]);
    expect(layout.placements.map((p) => p.orbit)).toEqual(ids.map((id) => fnv1a(id) % 3));
    for (const p of layout.placements) {
      const seed = fnv1a(p.id);
      const angle = ((seed * 0.6180339887498949) % 1) * Math.PI * 2;
      expect(p.angle).toBeCloseTo(angle, 9);
      expect(p.x).toBeCloseTo(500 + layout.radii[p.orbit]! * Math.cos(angle), 9);
      expect(p.y).toBeCloseTo(400 + layout.radii[p.orbit]! * Math.sin(angle), 9);
    }
    // Another order, the same places.
    const again = orbitLayout([...ids].reverse(), 1000, 800).placements;
    for (const p of layout.placements) expect(again.find((q) => q.id === p.id)).toEqual(p);
    // Six panes use two orbits.
    expect(orbitLayout(ids.slice(0, 6), 1000, 800).radii).toHaveLength(2);
  });

  it('bodies are the terminal and console panes in layout order, with their labels', () => {
    const ws = {
      id: 'w', name: 'w', maximizedNodeId: null,
      root: { type: 'split', nodeId: 's', direction: 'horizontal', sizes: [50, 50], children: [
        { type: 'split', nodeId: 's2', direction: 'vertical', sizes: [50, 50], children: [
          { type: 'leaf', nodeId: 'n1', blockId: 'b1' }, { type: 'leaf', nodeId: 'n2', blockId: 'b2' }] },
        { type: 'leaf', nodeId: 'n3', blockId: 'b3' }] },
      blocks: {
        b3: { id: 'b3', kind: 'console', title: '' },
        b2: { id: 'b2', kind: 'code', title: 'code' },
        b1: { id: 'b1', kind: 'terminal', title: '', shellLabel: 'bash' },
      },
    } as unknown as Workspace;
    expect(bodiesOf(ws).map((b) => [b.id, b.label])).toEqual([['b1', 'bash'], ['b3', 'pane']]);
  });

  it.each([
    // [record, fill, size]
    [undefined, 0, 5], [{ tokens: 50 }, 0, 5], [{ tokens: 50, tokenLimit: 100 }, 0.5, 14], [{ tokens: 500, tokenLimit: 100 }, 1, 23],
    [{ tokens: -5, tokenLimit: 100 }, 0, 5],
  ])('%j fills %d and is %d px', (record, fill, size) => {
    expect(tokenFill(record)).toBe(fill);
    expect(bodySize(fill)).toBe(size);
  });

  it('colours by status, shares tokens, picks the nearest body within reach', () => {
    expect(['thinking', 'speaking', 'awaiting', 'done', 'error', 'idle', 'other'].map((s) => bodyColor(s, DEFAULT_ACCENTS)))
      .toEqual(['#5EE8FF', '#FF4DD2', '#F5A623', '#7ED98A', '#FF6B6B', '#7C969F', '#7C969F']);
    expect(tokenShare([{ tokens: 10, tokenLimit: 100 }, { tokens: 30 }, { tokens: 40, tokenLimit: 100 }])).toBe(0.25);
    const placements = [{ id: 'a', x: 100, y: 100 }, { id: 'b', x: 130, y: 100 }] as never[];
    expect(nearestBody(placements, 118, 100)).toBe('b');
    expect(nearestBody(placements, 100, 129)).toBeNull();
  });
});

describe('VR keys', () => {
  const key = (k: string, mods: Partial<{ altKey: boolean; ctrlKey: boolean; metaKey: boolean }> = {}) =>
    ({ key: k, altKey: false, ctrlKey: false, metaKey: false, ...mods });
  const ambient = { warped: false, typingTarget: false, modalOpen: false };

  it.each([
    // [key, context, action]
    [key(']'), ambient, { kind: 'next' }],
    [key('['), ambient, { kind: 'prev' }],
    [key('3'), ambient, { kind: 'jump', index: 2 }],
    [key('0'), ambient, null],
    [key('W'), ambient, { kind: 'awaiting' }],
    [key('Escape'), { ...ambient, warped: true, typingTarget: true }, { kind: 'escape' }],
    [key(']'), { ...ambient, warped: true }, null],
    [key(']', { altKey: true }), { ...ambient, warped: true, typingTarget: true }, { kind: 'next' }],
    [key(']', { altKey: true, ctrlKey: true }), { ...ambient, warped: true }, null],
    [key(']', { ctrlKey: true }), ambient, { kind: 'next' }],
    [key('w'), { ...ambient, typingTarget: true }, null],
    [key('Escape'), { ...ambient, modalOpen: true }, null],
  ])('%j in %j → %j', (e, ctx, action) => {
    expect(vrKeyAction(e, ctx)).toEqual(action);
  });

  it.each([
    // [focused, action, target]
    [null, { kind: 'next' }, 'a'], [null, { kind: 'prev' }, 'c'], ['c', { kind: 'next' }, 'a'], ['a', { kind: 'prev' }, 'c'],
    ['b', { kind: 'jump', index: 0 }, 'a'], [null, { kind: 'jump', index: 5 }, null],
  ] as const)('from %s, %j goes to %s', (focused, action, target) => {
    expect(cycleTarget(['a', 'b', 'c'], focused, action)).toBe(target);
  });

  it('Alt+W picks the awaiting pane whose status began first, and nothing without one', () => {
    const ids = ['a', 'b', 'c'];
    expect(longestAwaiting(ids, { a: { status: 'thinking', statusSince: 1 } })).toBeNull();
    expect(longestAwaiting(ids, {
      a: { status: 'thinking', statusSince: 1 }, b: { status: 'awaiting', statusSince: 900 }, c: { status: 'awaiting', statusSince: 400 },
    })).toBe('c');
  });
});

describe('VR status', () => {
  const status = (ms: number | null) => readVrStatus({ last_probe_ms: ms, headset_live: false })!;
  it.each([
    // [held, answer, taken]
    [null, status(null), true],
    [status(null), status(5), true],
    [status(10), status(null), false],
    [status(10), status(10), false],
    [status(10), status(11), true],
  ])('held %j, answer %j → taken %s', (held, answer, taken) => {
    expect(takesInitialAnswer(held, answer)).toBe(taken);
  });

  it('reads the nine members with their defaults, and the store resets the view on every switch', () => {
    expect(readVrStatus({})).toEqual({
      runtime_installed: false, runtime_name: null, runtime_path: null, runtime_running: false, loader_ok: false,
      headset_live: false, system_name: null, last_probe_ms: null, probe_error: null,
    });
    expect(readVrStatus([])).toBeNull();
    const vrStore = createVrStore();
    const s = () => vrStore.getState();
    s().enable();
    s().warpTo('b1');
    expect(s()).toMatchObject({ view: 'warped', focusedBlockId: 'b1' });
    s().toggle();
    expect(s()).toMatchObject({ enabled: false, view: 'ambient', focusedBlockId: null });
  });
});
