// The user's extensions (samples left out): open one as a pane, update it
// when the catalog has a newer version, remove it when the user installed
// it (bundled ones are locked).

import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../../base/components/useSlice';
import type { ExtensionStoreState } from '../model/extensionStore';
import { installState } from '../model/versions';
import type { ExtensionInfo } from '../model/types';
import { ExtensionIcon } from './ExtensionIcon';

export interface InstalledTabProps {
  store: StoreApi<ExtensionStoreState>;
  shown: ExtensionInfo[];
  onOpen(extension: ExtensionInfo): void;
}

export function InstalledTab({ store, shown, onOpen }: InstalledTabProps) {
  const catalog = useSlice(store, (s) => s.catalog);
  const extensions = useSlice(store, (s) => s.extensions);
  const busy = useSlice(store, (s) => s.busy);
  if (shown.length === 0) {
    return (
      <div className="zarn-ext-state" role="status">
        <div>No extensions installed.</div>
        <div className="zarn-ext-state-detail">Find some in the Browse tab, or drop a folder into your extensions directory to side-load.</div>
      </div>
    );
  }
  return (
    <div className="zarn-ext-rows">
      {shown.map((ext) => {
        const entry = catalog.find((e) => e.id === ext.id);
        const update = entry && installState(entry, extensions) === 'update' ? entry : undefined;
        const isBusy = busy[ext.id] === true;
        const user = ext.source === 'user';
        return (
          <div key={ext.id} className="zarn-ext-row" data-ext-id={ext.id}>
            <ExtensionIcon extension={ext} size={22} />
            <div className="zarn-ext-row-main">
              <div className="zarn-ext-row-title">
                <span className="zarn-ext-name">{ext.name}</span>
                <span className="zarn-ext-meta">v{ext.version}</span>
                {!user && <span className="zarn-ext-tag">{ext.source}</span>}
                {user && !entry && <span className="zarn-ext-tag">side-loaded</span>}
              </div>
              <div className="zarn-ext-row-desc">{ext.description || ext.id}</div>
            </div>
            <button type="button" title="Open as a pane in the active workspace" onClick={() => onOpen(ext)}>Open</button>
            {update && (
              <button type="button" className="is-primary" disabled={isBusy} onClick={() => void store.getState().install(update)}>
                {isBusy ? '…' : 'Update ▲'}
              </button>
            )}
            {user
              ? <button type="button" title="Remove" aria-label={`Remove ${ext.name}`} disabled={isBusy}
                  onClick={() => void store.getState().remove(ext.id)}>{isBusy ? '…' : '×'}</button>
              : <span className="zarn-ext-lock" title="Bundled — not removable">🔒</span>}
          </div>
        );
      })}
    </div>
  );
}
