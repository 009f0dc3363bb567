// The extension store: the listed extensions (valid and invalid), the
// catalog with its five-minute freshness, and the installs and removals
// under way with their errors, by extension id. Not persisted.

import { createStore, type StoreApi } from 'zustand/vanilla';
import { catalogEntries } from './catalogView';
import type { CatalogEntry, ExtensionInfo } from './types';
import { hostLog } from '../../../base/model/host';

export const CATALOG_FRESH_MS = 300_000;
export const CATALOG_UNREACHABLE = "Couldn't reach the extension catalog.";

export interface ExtensionStoreDeps {
  invoke<T>(cmd: 'list_extensions' | 'ext_catalog_url' | 'ext_fetch_catalog' | 'ext_install' | 'ext_remove',
    args?: Record<string, unknown>): Promise<T>;
  now(): number;
}

export interface ExtensionStoreState {
  extensions: ExtensionInfo[];
  loading: boolean;
  error: string | null;
  catalog: CatalogEntry[];
  catalogLoading: boolean;
  catalogError: string | null;
  catalogFetchedAt: number | null;
  // null until asked; "" when this build has no catalog.
  catalogUrl: string | null;
  busy: Record<string, true>;
  installError: Record<string, string>;
  browserOpen: boolean;
  load(): Promise<void>;
  fetchCatalog(force?: boolean): Promise<void>;
  install(entry: CatalogEntry): Promise<void>;
  remove(id: string): Promise<void>;
  setBrowserOpen(open: boolean): void;
}

// An error object's message, else the rejection's own text.
export function failureText(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'string') return e;
  try {
    return JSON.stringify(e) ?? String(e);
  } catch {
    return String(e);
  }
}

function without<T>(map: Record<string, T>, id: string): Record<string, T> {
  const { [id]: _gone, ...rest } = map;
  return rest;
}

export function createExtensionStore(deps: ExtensionStoreDeps): StoreApi<ExtensionStoreState> {
  return createStore<ExtensionStoreState>()((set, get) => {
    const setBusy = (id: string, on: boolean) =>
      set((s) => ({ busy: on ? { ...s.busy, [id]: true } : without(s.busy, id) }));
    const setError = (id: string, text: string) =>
      set((s) => ({ installError: text ? { ...s.installError, [id]: text } : without(s.installError, id) }));

    async function catalogUrl(): Promise<string> {
      const known = get().catalogUrl;
      if (known !== null) return known;
      let url = '';
      try {
        const answer = await deps.invoke<unknown>('ext_catalog_url');
        url = typeof answer === 'string' ? answer.trim() : '';
      } catch (e) {
        hostLog.warn('extension catalog address unknown', e);
      }
      set({ catalogUrl: url });
      return url;
    }

    return {
      extensions: [],
      loading: false,
      error: null,
      catalog: [],
      catalogLoading: false,
      catalogError: null,
      catalogFetchedAt: null,
      catalogUrl: null,
      busy: {},
      installError: {},
      browserOpen: false,

      async load() {
        set({ loading: true, error: null });
        try {
          const list = await deps.invoke<unknown>('list_extensions');
          set({ extensions: Array.isArray(list) ? (list as ExtensionInfo[]) : [] });
        } catch (e) {
          set({ error: failureText(e) });
        } finally {
          set({ loading: false });
        }
      },

      async fetchCatalog(force = false) {
        const s = get();
        if (s.catalogLoading) return;
        if (!force && s.catalog.length > 0 && s.catalogFetchedAt !== null && deps.now() - s.catalogFetchedAt < CATALOG_FRESH_MS) return;
        set({ catalogLoading: true, catalogError: null });
        try {
          const url = await catalogUrl();
          // No catalog in this build: nothing to read, and nothing failed.
          if (!url) return;
          const text = await deps.invoke<string>('ext_fetch_catalog', { url });
          const entries = catalogEntries(JSON.parse(text));
          set({ catalog: entries, catalogFetchedAt: deps.now() });
        } catch (e) {
          set({ catalogError: e instanceof Error ? e.message : CATALOG_UNREACHABLE });
        } finally {
          set({ catalogLoading: false });
        }
      },

      async install(entry) {
        setBusy(entry.id, true);
        setError(entry.id, '');
        try {
          await deps.invoke('ext_install', { url: entry.url, sha256: entry.sha256 ?? '', id: entry.id });
          await get().load();
        } catch (e) {
          setError(entry.id, failureText(e));
        } finally {
          setBusy(entry.id, false);
        }
      },

      async remove(id) {
        setBusy(id, true);
        try {
          await deps.invoke('ext_remove', { id });
          await get().load();
        } catch (e) {
          setError(id, failureText(e));
        } finally {
          setBusy(id, false);
        }
      },

      setBrowserOpen: (browserOpen) => set({ browserOpen }),
    };
  });
}
