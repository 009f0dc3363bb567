// Desktop mode's rules: where windows open, the snap preview, dragging and
// resizing limits, windows brought back onto a smaller stage, the window
// store's operations and what they keep, the actions on workspaces, the
// focus timer, the now-playing record and the workspace menu's place.

import { describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { createDesktopActions, firstSessionPane } from './desktopActions';
import { createPaneRegistry } from '../../workspace/model/paneRegistry';
import { createDesktopStore, workspaceIconOf } from './desktopStore';
import { createDesktopWindowStore, focusedWindowId, isCovered } from './desktopWindows';
import { createFocusTimer, timerText } from './focusTimer';
import { workspaceMenuPlace } from './menuPlacement';
import { clockText, elapsedAfter, readNowPlaying, withKeptArt } from './nowPlaying';
import { draggedTo, keptReachable, resizedTo, snapPreview } from './windowGeometry';

const STAGE = { width: 1280, height: 800 };

describe('window placement', () => {
  it('opens windows in a cascade and focuses one already open', () => {
    const store = createDesktopWindowStore({ storage: memoryStorage() });
    const s = () => store.getState();
    for (const id of ['a', 'b', 'c']) s().open(id);
    expect(Object.values(s().windows).map((w) => [w.x, w.y, w.w, w.h, w.z])).toEqual([
      [220, 84, 760, 470, 2], [248, 112, 760, 470, 3], [276, 140, 760, 470, 4],
    ]);
    s().open('a');
    expect(s().windows.a!.z).toBe(5);
    expect(Object.keys(s().windows)).toHaveLength(3);
    expect(focusedWindowId(s().windows)).toBe('a');
  });

  it.each([
    // [k, x, y]: the cascade wraps at 240 across and 150 down
    [8, 220 + (224 % 240), 84 + (224 % 150)], [9, 220 + (252 % 240), 84 + (252 % 150)], [6, 220 + 168, 84 + 18],
  ])('the window opened as number %i goes to (%i, %i)', (k, x, y) => {
    const store = createDesktopWindowStore({ storage: memoryStorage() });
    for (let i = 0; i <= k; i += 1) store.getState().open(`w${i}`);
    expect(store.getState().windows[`w${k}`]).toMatchObject({ x, y });
  });

  it('focus raises and un-minimizes; close, maximize and stored state', () => {
    const storage = memoryStorage();
    const store = createDesktopWindowStore({ storage });
    const s = () => store.getState();
    s().open('a');
    s().open('b');
    s().minimize('b');
    expect(focusedWindowId(s().windows)).toBe('a');
    s().focus('b');
    expect(s().windows.b).toMatchObject({ min: false, z: 4 });
    s().toggleMax('b');
    s().setRect('b', { x: 10 });
    s().close('a');
    const stored = JSON.parse(storage.getItem('zarnholt-desktop-windows')!);
    expect(stored).toEqual({ state: { windows: { b: { x: 10, y: 112, w: 760, h: 470, z: 4, max: true, min: false } }, topZ: 4 }, version: 0 });
    // The snap preview is never stored, and a reload keeps the windows.
    s().setSnap({ kind: 'left', x: 14, y: 48, w: 619, h: 630 });
    const again = createDesktopWindowStore({ storage });
    expect(again.getState()).toMatchObject({ topZ: 4, snap: null });
    expect(again.getState().windows.b!.max).toBe(true);
  });

  it('drops stored windows that are not windows and keeps topZ above every window', () => {
    const storage = memoryStorage({
      'zarnholt-desktop-windows': JSON.stringify({ state: { windows: { a: { x: 1, y: 40, w: 400, h: 300, z: 9 }, b: { x: 'no' }, c: null }, topZ: 2 }, version: 0 }),
    });
    const s = createDesktopWindowStore({ storage }).getState();
    expect(Object.keys(s.windows)).toEqual(['a']);
    expect(s.topZ).toBe(9);
  });

  it('applySnap maximizes for the top band, else takes the preview and un-maximizes', () => {
    const store = createDesktopWindowStore({ storage: memoryStorage() });
    const s = () => store.getState();
    s().open('a');
    s().applySnap('a');
    expect(s().windows.a).toMatchObject({ x: 220, max: false });
    s().setSnap(snapPreview({ x: 600, y: 44 }, STAGE));
    s().applySnap('a');
    expect(s().windows.a).toMatchObject({ x: 220, y: 84, max: true });
    expect(s().snap).toBeNull();
    s().setSnap(snapPreview({ x: 5, y: 300 }, STAGE));
    s().applySnap('a');
    expect(s().windows.a).toMatchObject({ x: 14, y: 48, w: 619, h: 658, max: false });
  });
});

describe('snap preview', () => {
  const lowerY = (34 + 800) / 2 + 41; // just inside the lower part
  it.each([
    // [pointer, kind, rect]
    [{ x: 600, y: 44 }, 'max', { x: 0, y: 34, w: 1280, h: 766 }], // 10 px below the menu bar
    [{ x: 600, y: 45.9 }, 'max', { x: 0, y: 34, w: 1280, h: 766 }],
    [{ x: 600, y: 46 }, null, null],
    [{ x: 45, y: 300 }, 'left', { x: 14, y: 48, w: 619, h: 658 }],
    [{ x: 1235, y: 300 }, 'right', { x: 647, y: 48, w: 619, h: 658 }],
    [{ x: 1234, y: 300 }, null, null],
    [{ x: 10, y: lowerY }, 'bottom-left', { x: 14, y: 48 + 329 + 7, w: 619, h: 322 }],
    [{ x: 1270, y: lowerY }, 'bottom-right', { x: 647, y: 384, w: 619, h: 322 }],
    [{ x: 10, y: (34 + 800) / 2 + 40 }, 'left', { x: 14, y: 48, w: 619, h: 658 }], // the boundary itself is not lower
    [{ x: 640, y: 400 }, null, null],
  ])('pointer at %j → %s', (p, kind, rect) => {
    const preview = snapPreview(p, STAGE);
    if (kind === null) return expect(preview).toBeNull();
    expect(preview).toEqual({ kind, ...rect });
  });
});

describe('drag and resize', () => {
  it.each([
    // [start, dx, dy, end]
    [{ x: 220, y: 84 }, 30, 40, { x: 250, y: 124 }],
    [{ x: 220, y: 84 }, -500, -100, { x: 2, y: 38 }],
    [{ x: 220, y: 84 }, 2000, 2000, { x: 2220, y: 2084 }], // no far clamp while dragging
  ])('a drag from %j by (%i, %i) lands at %j', (start, dx, dy, end) => {
    expect(draggedTo(start, dx, dy)).toEqual(end);
  });

  it.each([
    // [edge, dx, dy, rect]
    ['e', 50, 99, { x: 100, y: 100, w: 850, h: 500 }],
    ['e', -700, 0, { x: 100, y: 100, w: 360, h: 500 }],
    ['s', 99, -400, { x: 100, y: 100, w: 800, h: 240 }],
    ['se', 10, 20, { x: 100, y: 100, w: 810, h: 520 }],
    ['w', 100, 0, { x: 200, y: 100, w: 700, h: 500 }],
    ['w', 600, 0, { x: 540, y: 100, w: 360, h: 500 }], // the right edge stays at 900
    ['w', -50, 30, { x: 50, y: 100, w: 850, h: 500 }],
  ] as const)('resizing from %s by (%i, %i) gives %j', (edge, dx, dy, rect) => {
    expect(resizedTo({ x: 100, y: 100, w: 800, h: 500 }, edge, dx, dy)).toEqual(rect);
  });

  it.each([
    // [rect, stage, moved to (or the same)]
    [{ x: 220, y: 84, w: 760, h: 470 }, STAGE, null],
    [{ x: 1200, y: 84, w: 760, h: 470 }, STAGE, null], // 80 px of its title bar still on the stage
    [{ x: 1240, y: 84, w: 760, h: 470 }, STAGE, { x: 520, y: 84 }],
    [{ x: 900, y: 700, w: 760, h: 470 }, { width: 800, height: 600 }, { x: 40, y: 130 }],
    [{ x: 300, y: 590, w: 400, h: 300 }, { width: 1280, height: 600 }, { x: 300, y: 300 }],
    [{ x: 300, y: 560, w: 400, h: 900 }, { width: 1280, height: 580 }, { x: 300, y: 38 }], // taller than the stage: top at 38
    [{ x: 2000, y: 84, w: 1400, h: 470 }, STAGE, { x: 2, y: 84 }], // wider than the stage
  ])('%j on %j is moved to %j', (rect, stage, moved) => {
    const kept = keptReachable(rect, stage);
    if (moved === null) return expect(kept).toBe(rect);
    expect(kept).toEqual({ ...rect, ...moved });
  });
});

function workspaceSetup() {
  let n = 0;
  const workspaces = createWorkspaceStore({ newId: () => `id${++n}`, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} });
  const windows = createDesktopWindowStore({ storage: memoryStorage() });
  const active: string[] = [];
  let mounted = new Set<string>();
  const timers = { pending: [] as (() => void)[], setTimeout: (run: () => void) => timers.pending.push(run), clearTimeout: () => { timers.pending = []; } };
  const focusTerminal = vi.fn((id: string) => mounted.has(id));
  const panes = createPaneRegistry();
  const actions = createDesktopActions({
    workspaces, windows, mayCloseWorkspaces: panes.mayCloseWorkspaces, setActivePane: (id) => active.push(id), focusTerminal,
    timers: { setTimeout: (run) => timers.setTimeout(run), clearTimeout: () => timers.clearTimeout() },
  });
  const runTimers = () => { const p = timers.pending; timers.pending = []; p.forEach((r) => r()); };
  return { workspaces, windows, panes, actions, active, focusTerminal, runTimers, mount: (id: string) => { mounted = new Set([...mounted, id]); } };
}

describe('desktop actions', () => {
  it.each([['keeps', false], ['lets go of', true]])('"Close workspace" asks first when a pane has unsaved edits; the user %s them', (_what, answer) => {
    const { workspaces, windows, panes, actions } = workspaceSetup();
    const id = workspaces.getState().workspaces[0]!.id;
    const editor = workspaces.getState().addRootBlock({ kind: 'code', title: 'code' });
    workspaces.getState().createWorkspace('other');
    actions.openWindow(id);
    const asked: string[][] = [];
    panes.addLeaveGuard((ids) => {
      asked.push([...ids]);
      return answer;
    });
    actions.closeWorkspace(id);
    expect(asked).toEqual([[editor]]);
    expect(workspaces.getState().workspaces.some((w) => w.id === id)).toBe(!answer);
    expect(windows.getState().windows[id] !== undefined).toBe(!answer);
  });

  it('closing the window of a workspace without panes deletes the workspace; one with panes stays', () => {
    const { workspaces, windows, actions } = workspaceSetup();
    const full = workspaces.getState().workspaces[0]!.id;
    workspaces.getState().addRootBlock({ kind: 'tasks', title: 't' });
    const empty = actions.newWorkspace();
    expect(windows.getState().windows[empty]).toBeDefined();
    actions.openWindow(full);
    actions.closeWindow(empty);
    actions.closeWindow(full);
    expect(workspaces.getState().workspaces.map((w) => w.id)).toEqual([full]);
    expect(windows.getState().windows).toEqual({});
  });

  it('opening a window activates its workspace and focuses its first terminal, retrying until it is mounted (at most 20 times)', () => {
    const { workspaces, windows, actions, active, focusTerminal, runTimers, mount } = workspaceSetup();
    const first = workspaces.getState().workspaces[0]!.id;
    workspaces.getState().addRootBlock({ kind: 'tasks', title: 'queue' });
    const term = workspaces.getState().addRootBlock({ kind: 'terminal', title: 'sh', shell: 'bash' });
    expect(firstSessionPane(workspaces.getState().workspaces[0])).toBe(term);
    const other = workspaces.getState().createWorkspace('other');
    actions.openWindow(first);
    expect(workspaces.getState().activeWorkspaceId).toBe(first);
    expect(Object.keys(windows.getState().windows)).toEqual([first]);
    expect(active).toEqual([term]);
    runTimers();
    runTimers();
    mount(term);
    runTimers();
    expect(focusTerminal).toHaveBeenCalledTimes(4);
    runTimers();
    expect(focusTerminal).toHaveBeenCalledTimes(4);

    focusTerminal.mockClear();
    actions.focusPane('never-mounted');
    for (let i = 0; i < 30; i += 1) runTimers();
    expect(focusTerminal).toHaveBeenCalledTimes(21);

    actions.raise(other);
    expect(workspaces.getState().activeWorkspaceId).toBe(other);
  });

  it('entering opens the active workspace when no window is open; windows of deleted workspaces go', () => {
    const { workspaces, windows, actions } = workspaceSetup();
    const second = workspaces.getState().createWorkspace('two');
    actions.enter();
    expect(Object.keys(windows.getState().windows)).toEqual([second]);
    windows.getState().open('gone');
    actions.enter();
    actions.pruneWindows();
    expect(Object.keys(windows.getState().windows)).toEqual([second]);
  });
});

describe('desktop store', () => {
  it('toggles, keeps icons per workspace and stores them', () => {
    const storage = memoryStorage();
    const store = createDesktopStore({ storage });
    store.getState().toggle();
    store.getState().setWorkspaceIcon('w1', '🚀');
    store.getState().setWorkspaceIcon('w2', '🧪');
    store.getState().setWorkspaceIcon('w2', '');
    expect(workspaceIconOf(store.getState().workspaceIcons, 'w2')).toBe('📁');
    expect(JSON.parse(storage.getItem('zarnholt-desktop')!)).toEqual({
      state: { enabled: true, iconPositions: {}, workspaceIcons: { w1: '🚀' } }, version: 0,
    });
  });
});

describe('focus timer', () => {
  it('ticks once a second while running, stops at 0, resets to a preset', () => {
    vi.useFakeTimers();
    try {
      const timer = createFocusTimer({ setInterval: (r, ms) => setInterval(r, ms), clearInterval: (h) => clearInterval(h as number) });
      const t = () => timer.getState();
      t().reset(3);
      t().toggle();
      vi.advanceTimersByTime(1000);
      expect(t()).toMatchObject({ secs: 2, running: true });
      t().pause();
      vi.advanceTimersByTime(5000);
      expect(t().secs).toBe(2);
      t().start();
      vi.advanceTimersByTime(10_000);
      expect(t()).toMatchObject({ secs: 0, running: false });
      t().start();
      expect(t().running).toBe(false);
      t().reset(15 * 60);
      expect(timerText(t().secs)).toBe('15:00');
      t().reset();
      expect(timerText(t().secs)).toBe('25:00');
      expect(timerText(65)).toBe('01:05');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('now playing', () => {
  it('keeps the art of the same track, counts while playing, never past the duration', () => {
    const first = readNowPlaying({ title: 'Song', artist: 'A', art: 'data:image/png;base64,x', status: 'playing', position: 170, duration: 180 });
    const next = readNowPlaying({ title: 'Song', artist: 'A', status: 'paused', position: 172, duration: 180 });
    expect(withKeptArt(next, first)?.art).toBe('data:image/png;base64,x');
    expect(withKeptArt(readNowPlaying({ title: 'Other', artist: 'A' }), first)?.art).toBeUndefined();
    expect(elapsedAfter(first!, 5)).toBe(175);
    expect(elapsedAfter(first!, 50)).toBe(180);
    expect(elapsedAfter(next!, 50)).toBe(172);
    expect(clockText(187)).toBe('3:07');
    expect(readNowPlaying('nothing')).toBeNull();
  });
});

describe('workspace menu place', () => {
  it.each([
    // [pointer, viewport, place]
    [[100, 100], { width: 1280, height: 800 }, { left: 100, top: 100 }],
    [[2, 100], { width: 1280, height: 800 }, { left: 8, top: 100 }],
    [[1200, 100], { width: 1280, height: 800 }, { left: 1036, top: 100 }],
    [[100, 500], { width: 1280, height: 800 }, { left: 100, bottom: 308 }], // within 380 px of the bottom: upwards
  ])('at %j in %j', ([x, y], viewport, place) => {
    expect(workspaceMenuPlace(x!, y!, viewport)).toEqual(place);
  });
});

describe('covered panes', () => {
  const win = (x: number, y: number, z: number, extra: object = {}) => ({ x, y, w: 400, h: 300, z, max: false, min: false, ...extra });
  const pane = { x: 110, y: 140, w: 200, h: 150 };
  it.each([
    // [the other window, covered]
    ['in front, overlapping', win(300, 100, 3), true],
    ['behind, overlapping', win(300, 100, 1), false],
    ['in front, 4 px over the edge', win(306, 100, 3), false],
    ['in front, 5 px over the edge', win(305, 100, 3), true],
    ['in front but minimized', win(300, 100, 3, { min: true }), false],
    ['in front, maximized far away', win(2000, 2000, 3, { max: true }), true],
  ])('%s → %s', (_name, other, covered) => {
    const windows = { own: win(100, 100, 2), other };
    expect(isCovered(windows, 'own', pane, STAGE)).toBe(covered);
  });
});
