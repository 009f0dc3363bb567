// The catalog as cards: what each entry is, what it may do, and install,
// update or remove by its state. An install shows its progress until the
// archive is in, and its error under the card when it fails.

import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../../base/components/useSlice';
import { permissionTooltip, SANDBOXED_TOOLTIP, sizeText } from '../model/catalogView';
import type { ExtensionStoreState } from '../model/extensionStore';
import { installState } from '../model/versions';
import type { CatalogEntry } from '../model/types';

export function BrowseTab({ store, entries }: { store: StoreApi<ExtensionStoreState>; entries: CatalogEntry[] }) {
  const catalog = useSlice(store, (s) => s.catalog);
  const loading = useSlice(store, (s) => s.catalogLoading);
  const error = useSlice(store, (s) => s.catalogError);
  const url = useSlice(store, (s) => s.catalogUrl);

  if (catalog.length === 0) {
    if (url === '') {
      return (
        <div className="zarn-ext-state" role="status">
          <div>No catalog configured.</div>
          <div className="zarn-ext-state-detail">This build has no extension catalog. You can still side-load extensions into your extensions folder.</div>
        </div>
      );
    }
    if (loading || url === null) return <div className="zarn-ext-state" role="status">Loading catalog…</div>;
    if (error) {
      return (
        <div className="zarn-ext-state" role="alert">
          <div>Couldn’t reach the catalog.</div>
          <div className="zarn-ext-state-detail">{error}</div>
          <button type="button" onClick={() => void store.getState().fetchCatalog(true)}>Retry</button>
        </div>
      );
    }
  }
  if (entries.length === 0) return <div className="zarn-ext-state" role="status">No extensions match your search.</div>;
  return <div className="zarn-ext-grid">{entries.map((entry) => <CatalogCard key={entry.id} store={store} entry={entry} />)}</div>;
}

function CatalogCard({ store, entry }: { store: StoreApi<ExtensionStoreState>; entry: CatalogEntry }) {
  const extensions = useSlice(store, (s) => s.extensions);
  const busy = useSlice(store, (s) => s.busy[entry.id] === true);
  const error = useSlice(store, (s) => s.installError[entry.id] ?? '');
  const state = installState(entry, extensions);
  const listed = extensions.find((e) => e.id === entry.id);
  const install = () => void store.getState().install(entry);
  const permissions = entry.permissions ?? [];

  return (
    <article className="zarn-ext-card" data-ext-id={entry.id} aria-busy={busy}>
      <div className="zarn-ext-card-head">
        {entry.iconUrl ? <img className="zarn-ext-card-icon" src={entry.iconUrl} alt="" width={32} height={32} />
          : <span className="zarn-ext-card-icon zarn-ext-glyph" aria-hidden="true">⧉</span>}
        <div className="zarn-ext-card-titles">
          <div className="zarn-ext-name">{entry.name}</div>
          <div className="zarn-ext-meta">v{entry.version} · {entry.author || entry.id}</div>
        </div>
      </div>
      {entry.description && <p className="zarn-ext-desc">{entry.description}</p>}
      <div className="zarn-ext-chips">
        {permissions.length > 0
          ? permissions.map((p) => <span key={p} className="zarn-ext-chip" title={permissionTooltip(p)}>⚿ {p}</span>)
          : <span className="zarn-ext-chip" title={SANDBOXED_TOOLTIP}>sandboxed</span>}
        {entry.size !== undefined && <span className="zarn-ext-size">{sizeText(entry.size)}</span>}
      </div>
      {busy && state !== 'installed' && <div className="zarn-ext-progress" role="progressbar" aria-label={`Installing ${entry.name}`}><span /></div>}
      {error && <div className="zarn-ext-error" role="alert">{error}</div>}
      <div className="zarn-ext-actions">
        {state === 'installed' && (
          <>
            <span className="zarn-ext-done">✓ Installed</span>
            {listed?.source === 'user' && (
              <button type="button" disabled={busy} onClick={() => void store.getState().remove(entry.id)}>{busy ? '…' : 'Remove'}</button>
            )}
          </>
        )}
        {state === 'update' && <button type="button" className="is-primary" disabled={busy} onClick={install}>{busy ? 'Updating…' : 'Update ▲'}</button>}
        {state === 'install' && <button type="button" className="is-primary" disabled={busy} onClick={install}>{busy ? 'Installing…' : 'Install'}</button>}
      </div>
    </article>
  );
}
