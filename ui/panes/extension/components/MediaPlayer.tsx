// The floating media player that hosts the media-player extension: a footer
// bar above the status bar, an expanded window, or in desktop mode a mini
// player. The host draws the window controls, tells the page its layout,
// and takes the page's audio state and expand/collapse requests, only from
// the player's own frame.

import { useEffect, useRef } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../../base/components/useOverlay';
import { useSlice } from '../../../base/components/useSlice';
import type { ExtensionStoreState } from '../model/extensionStore';
import {
  HOST_MESSAGE_REPEATS_MS, hostMessages, playerMode, playerRequest, type MediaPlayerState,
} from '../model/mediaPlayerStore';
import { MEDIA_PLAYER_ID } from '../model/types';
import { ExtensionFrame } from './ExtensionFrame';
import './extensions.css';

export interface MediaPlayerProps {
  player: StoreApi<MediaPlayerState>;
  extensions: StoreApi<ExtensionStoreState>;
  desktop: boolean;
}

function toggleLook(expanded: boolean, desktop: boolean): [string, string] {
  if (expanded) return desktop ? ['⊟', 'Mini player'] : ['▾', 'Collapse to footer'];
  return desktop ? ['⤢', 'Expand'] : ['▴', 'Open player'];
}

export function MediaPlayer({ player, extensions, desktop }: MediaPlayerProps) {
  const open = useSlice(player, (s) => s.open);
  const expanded = useSlice(player, (s) => s.expanded);
  const playing = useSlice(player, (s) => s.playing);
  const count = useSlice(player, (s) => s.count);
  const extension = useSlice(extensions, (s) => s.extensions.find((e) => e.id === MEDIA_PLAYER_ID && e.valid));
  const frame = useRef<HTMLIFrameElement>(null);
  const shown = open && !!extension;
  const mode = playerMode(expanded, desktop);
  const box = useRef<HTMLDivElement>(null);
  useOverlay(shown, box);

  // Outside desktop mode the player opens, or comes back, as the footer.
  useEffect(() => {
    if (open && !desktop) player.getState().setExpanded(false);
  }, [open, desktop, player]);

  useEffect(() => {
    if (!shown) return;
    const timers = HOST_MESSAGE_REPEATS_MS.map((ms) => setTimeout(() => {
      const target = frame.current?.contentWindow;
      if (!target) return;
      // The page has an opaque or extension origin and nothing secret is sent.
      for (const message of hostMessages(mode)) target.postMessage(message, '*');
    }, ms));
    return () => timers.forEach(clearTimeout);
  }, [shown, mode, extension]);

  useEffect(() => {
    if (!shown) return;
    const onMessage = (event: MessageEvent) => {
      const own = frame.current?.contentWindow;
      if (!own || event.source !== own) return;
      const request = playerRequest(event.data);
      if (!request) return;
      if (request.type === 'audio-state') player.getState().setAudio(request.playing, request.count);
      else player.getState().setExpanded(request.type === 'request-expand');
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, [shown, player]);

  if (!shown || !extension) return null;
  const [glyph, title] = toggleLook(expanded, desktop);
  const layout = expanded ? 'is-full' : desktop ? 'is-mini' : 'is-bar';
  return (
    <div ref={box} className={`zarn-player ${layout}${desktop ? ' in-desktop' : ''}`} role="region" aria-label="Media player">
      <div className="zarn-player-chrome">
        <span className={`zarn-player-dot${playing ? ' is-on' : ''}`} title={count > 0 ? `${count} playing` : 'idle'} />
        <button type="button" className="zarn-player-button" title={title} onClick={() => player.getState().setExpanded(!expanded)}>{glyph}</button>
        <button type="button" className="zarn-player-button" title="Close player" onClick={() => player.getState().close()}>×</button>
      </div>
      <div className="zarn-player-body"><ExtensionFrame ref={frame} extension={extension} /></div>
    </div>
  );
}
