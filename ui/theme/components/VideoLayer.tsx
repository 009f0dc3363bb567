// The video layer of the backdrop. An address of one of the video-hosting
// services plays in that service's embedded player (a frame of the
// service's own origin, sandboxed, never able to navigate this page),
// sized to cover or contain the window at 16:9 and scaled to hide the
// player's edges; any other address plays in a video element. With sync
// on, the video follows the position a synced media pane reports.

import { useEffect, useRef, useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { startFrameLoop } from '../../base/components/frameLoop';
import {
  commandMessage, resolveVideoSource, VIMEO_PLAYER_ORIGIN, YOUTUBE_EMBED_ORIGIN,
} from '../../panes/media/model/videoSource';
import { isFresh, type PlaybackClockStore } from '../../panes/media/model/playbackClock';
import { effectiveVideo, type WallpaperState } from '../model/wallpaper';

const EMBED_ORIGINS = [YOUTUBE_EMBED_ORIGIN, VIMEO_PLAYER_ORIGIN];
export const EMBED_SANDBOX = 'allow-scripts allow-same-origin allow-presentation';

export function isEmbedPlayerUrl(url: string): boolean {
  try {
    return EMBED_ORIGINS.includes(new URL(url).origin);
  } catch {
    return false;
  }
}

// A 16:9 box covering (or inside) the window, scaled by 1.35.
export function embedBox(width: number, height: number, fit: 'cover' | 'contain' | 'fill') {
  const byWidth = { width, height: (width * 9) / 16 };
  const byHeight = { width: (height * 16) / 9, height };
  const cover = fit !== 'contain';
  const box = cover === byWidth.height >= height ? byWidth : byHeight;
  return { width: box.width * 1.35, height: box.height * 1.35 };
}

function useWindowSize() {
  const [size, setSize] = useState({ width: window.innerWidth, height: window.innerHeight });
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return size;
}

function EmbedPlayer({ url, store, clock: playbackClock }: VideoProps & { url: string }) {
  const frame = useRef<HTMLIFrameElement>(null);
  const muted = useSlice(store, (s) => s.muted);
  const volume = useSlice(store, (s) => s.volume);
  const fit = useSlice(store, (s) => s.fit);
  const sync = useSlice(store, (s) => s.sync);
  const opacity = useSlice(store, (s) => s.videoOpacity);
  const size = useWindowSize();
  const youtube = url.startsWith(YOUTUBE_EMBED_ORIGIN);
  const post = (message: string) => frame.current?.contentWindow?.postMessage(message, '*');
  useEffect(() => {
    if (!youtube) return;
    const send = () => {
      post(commandMessage(muted ? 'mute' : 'unMute'));
      post(commandMessage('setVolume', [Math.round(volume * 100)]));
    };
    send();
    // The player may not listen yet: say it again shortly after.
    const again = setTimeout(send, 800);
    return () => clearTimeout(again);
  }, [muted, volume, youtube]);
  useEffect(() => {
    if (!sync || !youtube) return;
    const timer = setInterval(() => {
      const clock = playbackClock.getState();
      if (!isFresh(clock, Date.now())) return;
      post(commandMessage('seekTo', [clock.time, true]));
      post(commandMessage(clock.paused ? 'pauseVideo' : 'playVideo'));
    }, 2000);
    return () => clearInterval(timer);
  }, [sync, youtube, playbackClock]);
  if (!isEmbedPlayerUrl(url)) return null;
  const box = embedBox(size.width, size.height, fit);
  return (
    <iframe ref={frame} className="zarn-backdrop-embed" src={url} title="Backdrop video" tabIndex={-1}
      sandbox={EMBED_SANDBOX} referrerPolicy="strict-origin-when-cross-origin" allow="autoplay; encrypted-media"
      style={{ width: box.width, height: box.height, opacity }} />
  );
}

function FileVideo({ url, store, clock: playbackClock }: VideoProps & { url: string }) {
  const video = useRef<HTMLVideoElement>(null);
  const muted = useSlice(store, (s) => s.muted);
  const loop = useSlice(store, (s) => s.loop);
  const volume = useSlice(store, (s) => s.volume);
  const fit = useSlice(store, (s) => s.fit);
  const opacity = useSlice(store, (s) => s.videoOpacity);
  const sync = useSlice(store, (s) => s.sync);
  useEffect(() => {
    if (video.current) {
      video.current.muted = muted;
      video.current.volume = Math.max(0, Math.min(1, volume));
    }
  }, [muted, volume]);
  useEffect(() => {
    if (!sync) return;
    return startFrameLoop(() => {
      const el = video.current;
      const clock = playbackClock.getState();
      if (el && isFresh(clock, Date.now())) {
        if (Math.abs(el.currentTime - clock.time) > 0.3) el.currentTime = clock.time;
        if (clock.paused && !el.paused) el.pause();
        else if (!clock.paused && el.paused) void el.play()?.catch(() => {});
      }
    });
  }, [sync, playbackClock]);
  return (
    <video ref={video} className="zarn-backdrop-video" src={url} autoPlay playsInline loop={loop} muted={muted}
      onError={() => store.getState().update({ error: 'The video could not be played' })}
      style={{ objectFit: fit, opacity }} />
  );
}

export interface VideoProps {
  store: StoreApi<WallpaperState>;
  // A synced media pane's position, which a synced backdrop video follows.
  clock: PlaybackClockStore;
}

export default function VideoLayer({ store, clock }: VideoProps) {
  const address = useSlice(store, (s) => effectiveVideo(s));
  if (!address) return null;
  const source = resolveVideoSource(address, true);
  return source.kind === 'embed'
    ? <EmbedPlayer url={source.url} store={store} clock={clock} />
    : <FileVideo url={source.url} store={store} clock={clock} />;
}
