// The catalog browser: "Browse" shows the catalog's entries as cards with
// install, update and remove; "Installed" lists the user's extensions with
// open, update and remove. A full-window layer above the panes; Escape or
// a click on the dimmed backdrop closes it.

import { useEffect, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../../base/components/useOverlay';
import { useSlice } from '../../../base/components/useSlice';
import { matchesSearch, pickable, updatable } from '../model/catalogView';
import type { ExtensionStoreState } from '../model/extensionStore';
import type { ExtensionInfo } from '../model/types';
import { BrowseTab } from './BrowseTab';
import { InstalledTab } from './InstalledTab';
import './extensions.css';

export interface CatalogBrowserProps {
  store: StoreApi<ExtensionStoreState>;
  onOpenPane(extension: ExtensionInfo): void;
  onOpenFolder(): void;
}

type Tab = 'browse' | 'installed';

export function CatalogBrowser({ store, onOpenPane, onOpenFolder }: CatalogBrowserProps) {
  useOverlay(true);
  const [tab, setTab] = useState<Tab>('browse');
  const [query, setQuery] = useState('');
  const extensions = useSlice(store, (s) => s.extensions);
  const catalog = useSlice(store, (s) => s.catalog);
  const busy = useSlice(store, (s) => s.busy);
  const close = () => store.getState().setBrowserOpen(false);

  useEffect(() => {
    void store.getState().load();
    void store.getState().fetchCatalog();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      store.getState().setBrowserOpen(false);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [store]);

  const installedCount = pickable(extensions).length;
  const updates = updatable(catalog, extensions);
  const anyBusy = Object.keys(busy).length > 0;
  const entries = catalog.filter((e) => matchesSearch(e, query));
  const installed = pickable(extensions).filter((e) => matchesSearch(e, query));

  return (
    <div className="zarn-ext-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) close(); }}>
      <div className="zarn-ext-browser" role="dialog" aria-label="Extensions">
        <header className="zarn-ext-head">
          <span className="zarn-ext-head-title"><span aria-hidden="true">⊞</span> EXTENSIONS</span>
          <div className="zarn-ext-tabs" role="tablist">
            <button type="button" role="tab" aria-selected={tab === 'browse'} className={tab === 'browse' ? 'is-on' : ''}
              onClick={() => setTab('browse')}>
              Browse{catalog.length > 0 ? ` · ${catalog.length}` : ''}
            </button>
            <button type="button" role="tab" aria-selected={tab === 'installed'} className={tab === 'installed' ? 'is-on' : ''}
              onClick={() => setTab('installed')}>
              Installed{installedCount > 0 ? ` · ${installedCount}` : ''}
              {updates.length > 0 && <span className="zarn-ext-badge">{updates.length}▲</span>}
            </button>
          </div>
          {updates.length > 0 && (
            <button type="button" className="zarn-ext-update-all" title="Update all extensions with a newer version" disabled={anyBusy}
              onClick={() => { for (const entry of updates) void store.getState().install(entry); }}>
              Update all · {updates.length}▲
            </button>
          )}
          <input className="zarn-input zarn-ext-search" placeholder="Search…" value={query} aria-label="Search extensions"
            onChange={(e) => setQuery(e.target.value)} />
          <button type="button" className="zarn-ext-icon-button" title="Refresh catalog" onClick={() => void store.getState().fetchCatalog(true)}>⟳</button>
          <button type="button" className="zarn-ext-icon-button" title="Close (Esc)" onClick={close}>×</button>
        </header>
        <div className="zarn-ext-body">
          {tab === 'browse'
            ? <BrowseTab store={store} entries={entries} />
            : <InstalledTab store={store} shown={installed} onOpen={(ext) => { onOpenPane(ext); close(); }} />}
        </div>
        <footer className="zarn-ext-foot">
          <span>Extensions run sandboxed — no access to your files, terminals, or the system.</span>
          <button type="button" onClick={onOpenFolder}>Open folder</button>
        </footer>
      </div>
    </div>
  );
}
