// Desktop mode's extension apps: the "apps" icon column, the dock items and
// the floating panels. An app is a user extension that asks for the dock;
// clicking it toggles its panel, or for the media-player extension the
// floating player.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../../base/components/useOverlay';
import { useSlice } from '../../../base/components/useSlice';
import { desktopAppsOf, type DesktopPanelsState, type OpenPanel } from '../model/desktopPanels';
import type { ExtensionStoreState } from '../model/extensionStore';
import type { MediaPlayerState } from '../model/mediaPlayerStore';
import { isResizeRequest, PANEL_TITLE_HEIGHT } from '../model/panelGeometry';
import { MEDIA_PLAYER_ID, type ExtensionInfo } from '../model/types';
import { ExtensionFrame } from './ExtensionFrame';
import { ExtensionIcon } from './ExtensionIcon';
import './extensions.css';

export interface DesktopAppStores {
  extensions: StoreApi<ExtensionStoreState>;
  panels: StoreApi<DesktopPanelsState>;
  player: StoreApi<MediaPlayerState>;
}

const windowSize = () => ({ width: window.innerWidth, height: window.innerHeight });

function useApps(stores: DesktopAppStores) {
  const extensions = useSlice(stores.extensions, (s) => s.extensions);
  const panels = useSlice(stores.panels, (s) => s.panels);
  const playerOpen = useSlice(stores.player, (s) => s.open);
  const apps = desktopAppsOf(extensions);
  const isOpen = (ext: ExtensionInfo) => (ext.id === MEDIA_PLAYER_ID ? playerOpen : panels.some((p) => p.extension.id === ext.id));
  const launch = (ext: ExtensionInfo) => {
    if (ext.id === MEDIA_PLAYER_ID) stores.player.getState().toggle();
    else stores.panels.getState().toggle(ext, windowSize());
  };
  return { apps, isOpen, launch };
}

export function DesktopAppIcons({ stores }: { stores: DesktopAppStores }) {
  const { apps, isOpen, launch } = useApps(stores);
  if (apps.length === 0) return null;
  return (
    <section className="zarn-desk-column" aria-label="apps">
      <h2 className="zarn-desk-column-title">apps</h2>
      {apps.map((ext) => (
        <button key={ext.id} type="button" className="zarn-desk-icon" data-app-id={ext.id}
          title={`${ext.name}${ext.description ? ` — ${ext.description}` : ''} · ${ext.source}`} onClick={() => launch(ext)}>
          <span className="zarn-desk-icon-glyph" aria-hidden="true"><ExtensionIcon extension={ext} size={34} fallback="🧩" /></span>
          <span className="zarn-desk-icon-name">{ext.name}</span>
          <span className="zarn-desk-icon-meta">
            <span className={`zarn-desk-live${isOpen(ext) ? ' is-on' : ''}`} aria-hidden="true" />
            extension
          </span>
        </button>
      ))}
    </section>
  );
}

export function DesktopAppDockItems({ stores }: { stores: DesktopAppStores }) {
  const { apps, isOpen, launch } = useApps(stores);
  return (
    <>
      {apps.map((ext) => (
        <button key={ext.id} type="button" className="zarn-dock-item" title={ext.name} data-app-id={ext.id} onClick={() => launch(ext)}>
          <ExtensionIcon extension={ext} size={22} fallback="🧩" />
          {isOpen(ext) && <span className="zarn-dock-dot is-running" aria-hidden="true" />}
        </button>
      ))}
    </>
  );
}

export function DesktopAppPanels({ stores }: { stores: DesktopAppStores }) {
  const panels = useSlice(stores.panels, (s) => s.panels);
  return (
    <div className="zarn-ext-panels">
      {panels.map((panel) => <FloatingPanel key={panel.extension.id} panel={panel} z={panel.z} store={stores.panels} />)}
    </div>
  );
}

type Gesture = { kind: 'drag' | 'resize'; startX: number; startY: number; x: number; y: number; width: number; height: number };

function FloatingPanel({ panel, z, store }: { panel: OpenPanel; z: number; store: StoreApi<DesktopPanelsState> }) {
  const { extension, rect } = panel;
  const id = extension.id;
  const frame = useRef<HTMLIFrameElement>(null);
  const box = useRef<HTMLDivElement>(null);
  useOverlay(true, box);
  const [gesture, setGesture] = useState<Gesture | null>(null);

  // Only the panel's own page may ask for a size.
  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      const own = frame.current?.contentWindow;
      if (!own || event.source !== own || !isResizeRequest(event.data)) return;
      store.getState().request(id, event.data, windowSize());
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [id, store]);

  const begin = (kind: Gesture['kind']) => (e: ReactPointerEvent<HTMLElement>) => {
    if (e.button !== 0 || (e.target as HTMLElement).closest('button')) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setGesture({ kind, startX: e.clientX, startY: e.clientY, ...rect });
  };
  const follow = (e: ReactPointerEvent<HTMLElement>) => {
    if (!gesture) return;
    const dx = e.clientX - gesture.startX, dy = e.clientY - gesture.startY;
    if (gesture.kind === 'drag') store.getState().move(id, gesture.x + dx, gesture.y + dy);
    else store.getState().resize(id, gesture.width + dx, gesture.height + dy);
  };
  const end = () => setGesture(null);

  return (
    <div ref={box} className="zarn-ext-panel" data-panel-id={id} role="dialog" aria-label={extension.name}
      style={{ left: rect.x, top: rect.y, width: rect.width, height: rect.height, zIndex: z }}
      onPointerDownCapture={() => store.getState().raise(id)}>
      <div className="zarn-ext-panel-title" style={{ height: PANEL_TITLE_HEIGHT }}
        onPointerDown={begin('drag')} onPointerMove={follow} onPointerUp={end} onPointerCancel={end}>
        <ExtensionIcon extension={extension} size={16} />
        <span className="zarn-ext-panel-name">{extension.name}</span>
        <button type="button" className="zarn-ext-icon-button" title="Close" onClick={() => store.getState().close(id)}>×</button>
      </div>
      <div className="zarn-ext-panel-body"><ExtensionFrame ref={frame} extension={extension} inert={gesture !== null} /></div>
      {extension.panel.resizable !== false && (
        <div className="zarn-ext-panel-grip" aria-hidden="true"
          onPointerDown={begin('resize')} onPointerMove={follow} onPointerUp={end} onPointerCancel={end} />
      )}
    </div>
  );
}
