// The status bar's extensions popup: the user's extensions, each opening a
// pane in the active workspace, and the way to the catalog. Opening it
// lists the extensions again. A press outside it and its button, or
// Escape, closes it.

import { useEffect, useRef } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../../base/components/useOverlay';
import { useSlice } from '../../../base/components/useSlice';
import { pickable } from '../model/catalogView';
import type { ExtensionStoreState } from '../model/extensionStore';
import type { ExtensionInfo } from '../model/types';
import { ExtensionIcon } from './ExtensionIcon';
import './extensions.css';

// The status bar's button carries this attribute, so its own click toggles
// the popup instead of closing and reopening it.
export const EXTENSIONS_BUTTON_ATTR = 'data-extensions-button';

export interface ExtensionsMenuProps {
  store: StoreApi<ExtensionStoreState>;
  onOpen(extension: ExtensionInfo): void;
  onClose(): void;
}

export function ExtensionsMenu({ store, onOpen, onClose }: ExtensionsMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  const close = useRef(onClose);
  close.current = onClose;
  const extensions = useSlice(store, (s) => s.extensions);
  const shown = pickable(extensions);

  useEffect(() => void store.getState().load(), [store]);
  useEffect(() => {
    const outside = (e: MouseEvent) => {
      const target = e.target instanceof Element ? e.target : null;
      if (target && (ref.current?.contains(target) || target.closest(`[${EXTENSIONS_BUTTON_ATTR}]`))) return;
      close.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      close.current();
    };
    // From the next tick on, so the press that opened it does not count.
    const timer = setTimeout(() => document.addEventListener('mousedown', outside, true), 0);
    document.addEventListener('keydown', onKey, true);
    return () => {
      clearTimeout(timer);
      document.removeEventListener('mousedown', outside, true);
      document.removeEventListener('keydown', onKey, true);
    };
  }, []);

  return (
    <div ref={ref} className="zarn-ext-menu" role="menu" aria-label="Extensions">
      <div className="zarn-ext-menu-title">⊞ EXTENSIONS</div>
      {shown.length === 0 && <div className="zarn-ext-menu-empty">No extensions installed yet.</div>}
      {shown.map((ext) => (
        <button key={ext.id} type="button" role="menuitem" className="zarn-ext-menu-item" title={ext.description || ext.name}
          onClick={() => { onOpen(ext); onClose(); }}>
          <ExtensionIcon extension={ext} size={16} />
          <span className="zarn-ext-menu-name">{ext.name}</span>
        </button>
      ))}
      <div className="zarn-menu-divider" />
      <button type="button" role="menuitem" className="zarn-ext-menu-item zarn-ext-menu-get"
        onClick={() => { store.getState().setBrowserOpen(true); onClose(); }}>
        <span aria-hidden="true">+</span><span>Get extensions…</span>
      </button>
    </div>
  );
}
