// Stored text in → state and written-back text out, for every migration and
// load-time repair, plus what happens when the storage refuses a write.

import { describe, expect, it, vi } from 'vitest';
import { createPersistedStore, type PersistSpec, type StoredState } from './persisted';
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
