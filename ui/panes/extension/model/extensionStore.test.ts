import { describe, expect, it, vi } from 'vitest';
import { CATALOG_FRESH_MS, CATALOG_UNREACHABLE, createExtensionStore } from './extensionStore';
import { listed } from './testExtensions';

const CATALOG = JSON.stringify({ extensions: [{ id: 'com.x.a', name: 'A', version: '1.0.0', url: 'http://127.0.0.1/a.zip', sha256: 'ff' }] });

function setup(answers: Record<string, (args?: Record<string, unknown>) => unknown> = {}) {
  let clock = 1_000_000;
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
    calls.push([cmd, args]);
    const answer = answers[cmd];
    if (answer) return answer(args);
    if (cmd === 'ext_catalog_url') return 'http://127.0.0.1/index.json';
    if (cmd === 'ext_fetch_catalog') return CATALOG;
    if (cmd === 'list_extensions') return [];
    return null;
  });
  const store = createExtensionStore({ invoke: invoke as never, now: () => clock });
  return { store, calls, fetches: () => calls.filter(([c]) => c === 'ext_fetch_catalog').length, advance: (ms: number) => { clock += ms; } };
}

describe('catalog freshness', () => {
  it('reads again only after five minutes, or when forced', async () => {
    const t = setup();
    await t.store.getState().fetchCatalog();
    expect(t.fetches()).toBe(1);
    expect(t.calls.find(([c]) => c === 'ext_fetch_catalog')?.[1]).toEqual({ url: 'http://127.0.0.1/index.json' });
    t.advance(4 * 60_000);
    await t.store.getState().fetchCatalog();
    expect(t.fetches()).toBe(1);
    await t.store.getState().fetchCatalog(true);
    expect(t.fetches()).toBe(2);
    t.advance(CATALOG_FRESH_MS);
    await t.store.getState().fetchCatalog();
    expect(t.fetches()).toBe(3);
    expect(t.store.getState().catalog.map((e) => e.id)).toEqual(['com.x.a']);
  });

  it('reads an empty catalog again every time', async () => {
    const t = setup({ ext_fetch_catalog: () => '{"extensions":[]}' });
    await t.store.getState().fetchCatalog();
    await t.store.getState().fetchCatalog();
    expect(t.fetches()).toBe(2);
  });

  it('keeps the old entries on a failure and says why', async () => {
    let fail: unknown = null;
    const t = setup({ ext_fetch_catalog: () => { if (fail !== null) throw fail; return CATALOG; } });
    await t.store.getState().fetchCatalog();
    fail = 'fetch failed: connection refused';
    await t.store.getState().fetchCatalog(true);
    expect(t.store.getState().catalog.map((e) => e.id)).toEqual(['com.x.a']);
    expect(t.store.getState().catalogError).toBe(CATALOG_UNREACHABLE);
    expect(t.store.getState().catalogLoading).toBe(false);
    const broken = setup({ ext_fetch_catalog: () => 'not json' });
    await broken.store.getState().fetchCatalog();
    expect(broken.store.getState().catalogError).toMatch(/JSON/);
    expect(broken.store.getState().catalogFetchedAt).toBeNull();
  });

  it('reads nothing while a read is under way', async () => {
    let release: (text: string) => void = () => {};
    const t = setup({ ext_fetch_catalog: () => new Promise((resolve) => { release = resolve; }) });
    const first = t.store.getState().fetchCatalog();
    await vi.waitFor(() => expect(t.fetches()).toBe(1));
    await t.store.getState().fetchCatalog(true);
    release(CATALOG);
    await first;
    expect(t.fetches()).toBe(1);
  });

  it('reads nothing when the build has no catalog', async () => {
    const t = setup({ ext_catalog_url: () => '' });
    await t.store.getState().fetchCatalog(true);
    await t.store.getState().fetchCatalog(true);
    expect(t.fetches()).toBe(0);
    expect(t.calls.filter(([c]) => c === 'ext_catalog_url')).toHaveLength(1);
    expect(t.store.getState()).toMatchObject({ catalogUrl: '', catalogError: null, catalogLoading: false, catalog: [] });
  });
});

describe('installs and removals', () => {
  it('installs with the entry\'s digest (or "") and lists again; the busy mark goes either way', async () => {
    let installed = false;
    const t = setup({
      ext_install: (args) => { if (args?.sha256 === '') throw 'checksum mismatch'; installed = true; return null; },
      list_extensions: () => (installed ? [listed({ id: 'com.x.a' })] : []),
    });
    const pending = t.store.getState().install({ id: 'com.x.a', name: 'A', version: '1', url: 'http://h/a.zip', sha256: 'ff' });
    expect(t.store.getState().busy).toEqual({ 'com.x.a': true });
    await pending;
    expect(t.calls.find(([c]) => c === 'ext_install')?.[1]).toEqual({ url: 'http://h/a.zip', sha256: 'ff', id: 'com.x.a' });
    expect(t.store.getState()).toMatchObject({ busy: {}, installError: {} });
    expect(t.store.getState().extensions.map((e) => e.id)).toEqual(['com.x.a']);

    await t.store.getState().install({ id: 'com.x.b', name: 'B', version: '1', url: 'http://h/b.zip' });
    expect(t.store.getState().installError).toEqual({ 'com.x.b': 'checksum mismatch' });
    expect(t.store.getState().busy).toEqual({});
  });

  it('takes an error object\'s message, and the next install clears it', async () => {
    let fail = true;
    const t = setup({ ext_install: () => { if (fail) throw new Error('download failed: 404'); return null; } });
    const entry = { id: 'com.x.a', name: 'A', version: '1', url: 'u', sha256: 'ff' };
    await t.store.getState().install(entry);
    expect(t.store.getState().installError['com.x.a']).toBe('download failed: 404');
    fail = false;
    await t.store.getState().install(entry);
    expect(t.store.getState().installError).toEqual({});
  });

  it('removes and lists again, or keeps the failure under the id', async () => {
    const t = setup({ ext_remove: (args) => { if (args?.id === 'com.x.bundled') throw 'com.x.bundled isn\'t installed in the user folder'; return null; } });
    await t.store.getState().remove('com.x.a');
    expect(t.calls.map(([c]) => c)).toEqual(['ext_remove', 'list_extensions']);
    await t.store.getState().remove('com.x.bundled');
    expect(t.store.getState().installError).toEqual({ 'com.x.bundled': 'com.x.bundled isn\'t installed in the user folder' });
    expect(t.store.getState().busy).toEqual({});
  });

  it('keeps the old list when a listing fails', async () => {
    let fail = false;
    const t = setup({ list_extensions: () => { if (fail) throw 'io error: denied'; return [listed({ id: 'com.x.a' })]; } });
    await t.store.getState().load();
    fail = true;
    await t.store.getState().load();
    expect(t.store.getState()).toMatchObject({ error: 'io error: denied', loading: false });
    expect(t.store.getState().extensions).toHaveLength(1);
  });
});
