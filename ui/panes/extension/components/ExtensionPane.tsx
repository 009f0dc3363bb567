// The body of an extension pane: the first valid listed extension with the
// pane's id in its frame, rebuilt when a reinstall changes the record, or
// the not-installed message (also right after start, until the first
// listing arrives).

import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../../base/components/useSlice';
import { useProgram } from '../../../state/programContext';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import type { ExtensionStoreState } from '../model/extensionStore';
import { ExtensionFrame } from './ExtensionFrame';
import './extensions.css';

export function ExtensionPaneBody({ store, extId }: { store: StoreApi<ExtensionStoreState>; extId: string }) {
  const extension = useSlice(store, (s) => s.extensions.find((e) => e.id === extId && e.valid));
  if (!extension) {
    return <div className="zarn-ext-missing" role="status">{`Extension “${extId}” isn’t installed or didn’t load.`}</div>;
  }
  return <div className="zarn-ext-pane"><ExtensionFrame extension={extension} /></div>;
}

export default function ExtensionPane({ block }: PaneBodyProps) {
  const { extensionStore } = useProgram();
  return <ExtensionPaneBody store={extensionStore} extId={block.extId ?? ''} />;
}
