// Stored text in → state and written-back text out, for every migration and
// load-time repair, plus what happens when the storage refuses a write.

import { describe, expect, it, vi } from 'vitest';
import { createPersistedStore, type PersistSpec, type StoredState } from './persisted';
import { createStoreResets } from './storeResets';
import { memoryStorage } from './storage';
import { STORE_KEYS } from './storeKeys';
import { migrateBookmarks, repairBookmarks } from '../../bookmarks/model/bookmarkMigrations';
import { migrateTaskQueue, repairTaskQueue } from '../../tasks/model/taskQueueMigrations';
import { migrateWallpaper } from '../../theme/model/wallpaperMigrations';
import { createSettingsStore } from '../../settings/model/settingsStore';
import { createPersistedWorkspaceStore } from '../../workspace/model/workspacePersistence';
import { createShortcutStore } from '../../theme/model/shortcuts';

const stored = (state: unknown, version: number) => JSON.stringify({ state, version });

// A store of plain data with the given defaults, loaded from `text`.
function load(spec: PersistSpec<StoredState>, defaults: StoredState, text: string | null) {
  const storage = memoryStorage(text === null ? {} : { [spec.key]: text });
  const errors: string[] = [];
  const { store } = createPersistedStore<StoredState>(spec, () => ({ ...defaults }), { storage, logError: (m) => errors.push(m) });
  const after = storage.getItem(spec.key);
  return { state: store.getState(), written: after === text ? null : JSON.parse(after!), errors };
}

const wallpaperDefaults = {
  imageOn: true, imageUrl: '', imageOpacity: 1, imageFit: 'cover', videoOn: false, animationOn: false, scanlines: false,
  videoOpacity: 0.6, animationOpacity: 0.6, borderFx: 'off', borderFxSpectrum: false,
};
const queueDefaults = { panes: {}, settings: {}, fleet: [], fleetPolicy: 'most-idle', fleetDispatch: true };

describe('migrations of the other stores', () => {
  it.each([
    // [what, spec, defaults, stored text, expected state (subset), expected written-back state (subset) or null]
    ['wallpaper v1 video at 0.3', { ...STORE_KEYS.wallpaper, migrate: migrateWallpaper }, wallpaperDefaults,
      stored({ mode: 'video', opacity: 0.3, url: 'file.mp4' }, 1),
      { videoOn: true, animationOn: false, scanlines: false, videoOpacity: 0.3, animationOpacity: 0.3, imageOn: true, imageUrl: '',
        imageOpacity: 1, imageFit: 'cover', borderFx: 'off', borderFxSpectrum: false, url: 'file.mp4' },
      { version: 4, state: { videoOn: true, videoOpacity: 0.3, borderFx: 'off' } }],
    ['wallpaper v1 animated without opacity', { ...STORE_KEYS.wallpaper, migrate: migrateWallpaper }, wallpaperDefaults,
      stored({ mode: 'animated' }, 1), { videoOn: false, animationOn: true, videoOpacity: 0.6 }, { version: 4 }],
    ['wallpaper v3 gains only the border effect', { ...STORE_KEYS.wallpaper, migrate: migrateWallpaper }, wallpaperDefaults,
      stored({ imageUrl: 'x.png', videoOn: true }, 3), { imageUrl: 'x.png', videoOn: true, borderFx: 'off' }, { version: 4 }],
    ['task queue v1 starts empty', { ...STORE_KEYS.taskQueue, migrate: migrateTaskQueue, repair: repairTaskQueue }, queueDefaults,
      stored({ panes: { q: { tasks: [{ id: 't', status: 'queued' }] } } }, 1), queueDefaults, { version: 3, state: queueDefaults }],
    ['task queue v2 keeps tasks and gains the fleet defaults, running → queued',
      { ...STORE_KEYS.taskQueue, migrate: migrateTaskQueue, repair: repairTaskQueue }, queueDefaults,
      stored({ panes: { q: { tasks: [{ id: 't', text: 'x', status: 'running', claimedBy: 'b1', startedAt: 9 }] } }, settings: { x: { graceMs: 900 } } }, 2),
      { panes: { q: { tasks: [{ id: 't', status: 'queued' }] } }, settings: { x: { graceMs: 900, submitOnSend: true } }, fleet: [], fleetPolicy: 'most-idle', fleetDispatch: true },
      { version: 3 }],
    ['task queue v3: a running task is queued again and written back',
      { ...STORE_KEYS.taskQueue, migrate: migrateTaskQueue, repair: repairTaskQueue }, queueDefaults,
      stored({ ...queueDefaults, panes: { q: { tasks: [{ id: 't', text: 'x', status: 'running', claimedBy: 'b1' }] } } }, 3),
      { panes: { q: { tasks: [{ id: 't', status: 'queued' }] } } }, { version: 3, state: { panes: { q: { tasks: [{ id: 't', status: 'queued' }] } } } }],
    ['bookmarks at the current version without folders', { ...STORE_KEYS.bookmarks, migrate: migrateBookmarks, repair: repairBookmarks },
      { bookmarks: [], folders: [] }, stored({ bookmarks: [{ id: 'k' }] }, 2), { bookmarks: [{ id: 'k' }], folders: [] },
      { version: 2, state: { folders: [] } }],
    ['bookmarks already whole are not rewritten', { ...STORE_KEYS.bookmarks, migrate: migrateBookmarks, repair: repairBookmarks },
      { bookmarks: [], folders: [] }, stored({ bookmarks: [], folders: ['f'] }, 2), { folders: ['f'] }, null],
    ['bookmarks v1 without a state', { ...STORE_KEYS.bookmarks, migrate: migrateBookmarks, repair: repairBookmarks },
      { bookmarks: [], folders: [] }, JSON.stringify({ version: 1 }), { bookmarks: [], folders: [] }, { version: 2, state: { folders: [] } }],
    ['a store without migration drops another version and keeps the text', { ...STORE_KEYS.theme }, { themeId: 'zarnholt' },
      stored({ themeId: 'neon' }, 1), { themeId: 'zarnholt' }, null],
    ['unparseable text leaves the defaults', { ...STORE_KEYS.theme }, { themeId: 'zarnholt' }, '{not json', { themeId: 'zarnholt' }, null],
  ] as const)('%s', (_what, spec, defaults, text, expected, written) => {
    const out = load(spec as PersistSpec<StoredState>, defaults, text);
    expect(out.state).toMatchObject(expected);
    if (written === null) expect(out.written).toBeNull();
    else expect(out.written).toMatchObject(written);
  });

  it('bookmarks without folders are mended even when nothing is stored wrong elsewhere', () => {
    const out = load({ ...STORE_KEYS.bookmarks, migrate: migrateBookmarks, repair: repairBookmarks }, { bookmarks: [], folders: [] },
      stored({ bookmarks: [], folders: null }, 2));
    expect(out.state.folders).toEqual([]);
    expect(out.written).toMatchObject({ state: { folders: [] } });
  });

  it('stored shortcuts of version 0 are ignored with a console error and the defaults apply', () => {
    const storage = memoryStorage({ 'zarn-shortcuts': stored({ overrides: { 'zoom.in': { key: 'z' } } }, 0) });
    const logError = vi.fn();
    const store = createShortcutStore({ storage, logError });
    expect(store.getState().overrides).toEqual({});
    expect(logError).toHaveBeenCalledOnce();
  });
});

describe('stored text that cannot be used', () => {
  type Counter = { n: number; bump(): void };
  const counter = (set: (f: (s: Counter) => Partial<Counter>) => void): Counter => ({ n: 0, bump: () => set((s) => ({ n: s.n + 1 })) });
  const open = (text: string, spec: Partial<PersistSpec<Counter>> = {}, initial: Record<string, string> = {}) => {
    const storage = memoryStorage({ ...initial, 'zarnholt-test': text });
    const errors: string[] = [];
    const resets: [string, string][] = [];
    const { store } = createPersistedStore<Counter>({ key: 'zarnholt-test', version: 2, ...spec }, counter, {
      storage, logError: (m) => errors.push(m), onReset: (key, side) => resets.push([key, side]),
    });
    return { store, storage, errors, resets };
  };
  const throwing = { migrate: () => { throw new Error('no such field'); } };

  it.each([
    // [what, stored text, spec]
    ['truncated', '{"state":{"n":4},"vers', {}],
    ['a newer version and no migration', stored({ n: 4 }, 3), {}],
    ['a migration that throws', stored({ n: 4 }, 1), throwing],
    ['a state that is not an object', stored([4], 2), {}],
    ['a version that is not a number', JSON.stringify({ state: { n: 4 }, version: '2' }), {}],
    ['text that is not an object', '[4]', {}],
  ] as const)('%s: defaults, the old text kept aside and still there after a change', (_what, text, spec) => {
    const { store, storage, errors, resets } = open(text, spec as Partial<PersistSpec<Counter>>);
    expect(store.getState().n).toBe(0);
    expect(errors).toHaveLength(1);
    expect(errors[0]).toContain('"zarnholt-test"');
    expect(resets).toEqual([['zarnholt-test', 'zarnholt-test.unreadable']]);
    store.getState().bump();
    expect(JSON.parse(storage.getItem('zarnholt-test')!)).toEqual({ state: { n: 1 }, version: 2 });
    expect(storage.getItem('zarnholt-test.unreadable')).toBe(text);
    expect(resets).toHaveLength(1);
  });

  it('usable text, a migrated one or none at all is not kept aside', () => {
    for (const [text, spec] of [[stored({ n: 4 }, 2), {}], [stored({ n: 4 }, 1), { migrate: (s: StoredState) => s }]] as const) {
      const { storage, resets } = open(text, spec);
      expect(resets).toEqual([]);
      expect(storage.dump()).not.toHaveProperty('zarnholt-test.unreadable');
    }
    const empty = memoryStorage();
    createPersistedStore<Counter>({ key: 'zarnholt-test', version: 2 }, counter, { storage: empty });
    expect(empty.dump()).toEqual({});
  });

  it('an earlier reset\'s text is never replaced; the same text is not kept twice', () => {
    const { storage, resets } = open('{"trunc', {}, { 'zarnholt-test.unreadable': '{"older' });
    expect(resets).toEqual([['zarnholt-test', 'zarnholt-test.unreadable.2']]);
    expect(storage.getItem('zarnholt-test.unreadable')).toBe('{"older');
    expect(storage.getItem('zarnholt-test.unreadable.2')).toBe('{"trunc');
    const again = open('{"older', {}, { 'zarnholt-test.unreadable': '{"older' });
    expect(again.resets).toEqual([['zarnholt-test', 'zarnholt-test.unreadable']]);
  });

  it('while the copy cannot be stored, nothing is written over the old text', () => {
    const base = memoryStorage({ 'zarnholt-test': '{"trunc' });
    let full = true;
    const storage = {
      ...base,
      setItem: (k: string, v: string) => {
        if (full) throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' });
        base.setItem(k, v);
      },
    };
    const failures: string[] = [];
    const { store } = createPersistedStore<Counter>({ key: 'zarnholt-test', version: 2 }, counter, {
      storage, onWriteFailure: (key) => failures.push(key),
    });
    store.getState().bump();
    expect(base.getItem('zarnholt-test')).toBe('{"trunc');
    expect(failures.length).toBeGreaterThan(0);
    full = false;
    store.getState().bump();
    expect(base.getItem('zarnholt-test.unreadable')).toBe('{"trunc');
    expect(JSON.parse(base.getItem('zarnholt-test')!).state).toEqual({ n: 2 });
  });

  it('the resets of one start make one notification that names each side key', () => {
    const toasts: string[] = [];
    const queued: (() => void)[] = [];
    const { onReset } = createStoreResets((m) => toasts.push(m), (run) => queued.push(run));
    for (const key of ['zarnholt-theme', 'zarn-zoom']) {
      createPersistedStore<Counter>({ key, version: 2 }, counter, { storage: memoryStorage({ [key]: '{"x' }), onReset });
    }
    queued.forEach((run) => run());
    expect(toasts).toHaveLength(1);
    expect(toasts[0]).toContain('"zarnholt-theme" (old text kept under "zarnholt-theme.unreadable")');
    expect(toasts[0]).toContain('"zarn-zoom.unreadable"');
  });

  it('a truncated workspace text is kept aside before the blank "Default" is written', () => {
    const text = stored({ workspaces: [{ id: 'a', name: 'Mine' }] }, 2).slice(0, 30);
    const storage = memoryStorage({ 'zarnholt-workspaces': text });
    const { store } = createPersistedWorkspaceStore(
      { newId: () => 'w1', now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} }, { storage });
    expect(store.getState().workspaces).toMatchObject([{ name: 'Default' }]);
    store.getState().renameWorkspace('w1', 'New');
    expect(JSON.parse(storage.getItem('zarnholt-workspaces')!).state.workspaces[0].name).toBe('New');
    expect(storage.getItem('zarnholt-workspaces.unreadable')).toBe(text);
  });
});

describe('settings', () => {
  const effects = () => ({
    invoke: vi.fn(async () => null) as never,
    notifyError: vi.fn(),
    logWarn: vi.fn(),
  });
  const loadSettings = (text: string) => {
    const storage = memoryStorage({ 'zarnholt-settings': text });
    const { store } = createSettingsStore(effects(), { storage });
    return { state: store.getState(), written: JSON.parse(storage.getItem('zarnholt-settings')!) };
  };

  it.each([
    // [what, stored zarn record, version, expected zarn provider]
    ['an unknown provider at the current version', { provider: 'openai' }, 2, 'anthropic'],
    ['an unknown provider at an older version', { provider: 'local' }, 1, 'anthropic'],
    ['a known provider stays', { provider: 'codex' }, 2, 'codex'],
    ['no provider at all', {}, 2, 'anthropic'],
  ])('%s', (_what, zarn, version, provider) => {
    const out = loadSettings(stored({ zarn: { ...zarn, serverUrl: 'http://x', accessToken: 't0k', port: 1 }, needsWelcome: false }, version));
    expect(out.state.zarn).toMatchObject({ provider, model: '', baseUrl: '', mcpEnabled: true });
    expect(out.state.needsWelcome).toBe(false);
    expect(out.written.version).toBe(2);
    expect(out.written.state.zarn.provider).toBe(provider);
    for (const gone of ['serverUrl', 'accessToken', 'port']) expect(out.written.state.zarn).not.toHaveProperty(gone);
  });
});

describe('workspaces', () => {
  const ids = () => {
    let i = 0;
    return () => `w${++i}`;
  };
  const effects = () => ({ newId: ids(), now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} });
  const block = { id: 'b', kind: 'terminal', title: 't', status: 'thinking', statusSince: 4, ptyId: 'p' };
  const ws = (extra: object = {}) => ({ id: 'a', name: 'A', root: { type: 'leaf', nodeId: 'l', blockId: 'b' }, blocks: { b: block }, maximizedNodeId: 'l', ...extra });

  it.each([
    // [what, stored text, expected workspaces (subset), expected written-back]
    ['v1 gains nameIsManual and the runtime reset', stored({ workspaces: [ws()], activeWorkspaceId: 'a', pendingFocus: 'b' }, 1),
      [{ id: 'a', nameIsManual: true, maximizedNodeId: null, blocks: { b: { status: 'idle', ptyId: 'p' } } }], true],
    ['v2 keeps nameIsManual unset', stored({ workspaces: [ws()], activeWorkspaceId: 'a' }, 2),
      [{ id: 'a', maximizedNodeId: null, blocks: { b: { status: 'idle' } } }], true],
    ['workspaces of the wrong shape are dropped; an empty list gets "Default"', stored({ workspaces: [null, [], 5, { name: 'no id' }] }, 2),
      [{ name: 'Default', root: null }], true],
    ['workspaces that is not a list', stored({ workspaces: { a: 1 } }, 2), [{ name: 'Default' }], true],
  ])('%s', (_what, text, expected, rewritten) => {
    const storage = memoryStorage({ 'zarnholt-workspaces': text });
    const { store } = createPersistedWorkspaceStore(effects(), { storage });
    const s = store.getState();
    expect(s.workspaces).toMatchObject(expected);
    expect(s.pendingFocus).toBeNull();
    expect(s.activeWorkspaceId).toBe(s.workspaces[0]!.id);
    const after = storage.getItem('zarnholt-workspaces');
    expect(after !== text).toBe(rewritten);
    const blocks = s.workspaces[0]!.blocks as Record<string, object>;
    for (const b of Object.values(blocks)) expect(b).not.toHaveProperty('statusSince');
  });
});

describe('write failures', () => {
  it('a refused write is reported, never taken as saved, and retried at the next change', () => {
    const storage = memoryStorage();
    let full = true;
    const refusing = {
      ...storage,
      setItem: (k: string, v: string) => {
        if (full) throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' });
        storage.setItem(k, v);
      },
    };
    const failures: string[] = [];
    const { store, persistence } = createPersistedStore<{ n: number; bump(): void }>(
      { key: 'zarnholt-test', version: 0 },
      (set) => ({ n: 0, bump: () => set((s) => ({ n: s.n + 1 })) }),
      { storage: refusing, onWriteFailure: (key) => failures.push(key) },
    );
    store.getState().bump();
    expect(failures).toEqual(['zarnholt-test']);
    expect(persistence.lastWritten()).toBeNull();
    expect(store.getState().n).toBe(1);
    full = false;
    store.getState().bump();
    expect(JSON.parse(storage.getItem('zarnholt-test')!)).toEqual({ state: { n: 2 }, version: 0 });
  });

  it('without storage the store works in memory and warns once', () => {
    const logWarn = vi.fn();
    const { store } = createPersistedStore<{ n: number; bump(): void }>(
      { key: 'zarnholt-test', version: 0 },
      (set) => ({ n: 0, bump: () => set((s) => ({ n: s.n + 1 })) }),
      { storage: null, logWarn },
    );
    store.getState().bump();
    store.getState().bump();
    expect(store.getState().n).toBe(2);
    expect(logWarn).toHaveBeenCalledOnce();
  });
});
