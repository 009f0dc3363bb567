// A video player in a pane: a picked local file, a video URL, or a video
// service's embedded player; with the backdrop's Sync on it mirrors the
// backdrop's video and reports the playback position to the backdrop.

import { useEffect, useRef, useState } from 'react';
import { useSlice } from '../../../base/components/useSlice';
import { createStore } from 'zustand/vanilla';
import type { WallpaperState } from '../../../theme/model/wallpaper';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import { listeningMessage, playerInfo, resolveVideoSource } from '../model/videoSource';
import { embedBox, isLiveSource, videoTitleFromUrl, type Fit } from '../model/mediaSource';
import { useProgram } from '../../../state/programContext';
import './media.css';

const LISTENING_DELAY_MS = 800;

function useSize(element: React.RefObject<HTMLElement | null>): { width: number; height: number } {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useEffect(() => {
    const el = element.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => setSize({ width: el.clientWidth, height: el.clientHeight }));
    observer.observe(el);
    return () => observer.disconnect();
  }, [element]);
  return size;
}

// Without a backdrop store (some tests), never synced.
const NO_BACKDROP = createStore<Pick<WallpaperState, 'sync' | 'objectUrl' | 'url'>>()(() => ({ sync: false, objectUrl: null, url: '' }));

export function MediaPane({ block }: PaneBodyProps) {
  const { objectUrls } = useProgram();
  const { workspaces, wallpaper } = useWorkspaceEnv();
  const backdrop = wallpaper ?? NO_BACKDROP;
  const synced = useSlice(backdrop, (s) => s.sync);
  const backdropSource = useSlice(backdrop, (s) => s.objectUrl ?? (s.url || null));
  const source = synced ? backdropSource : block.src;

  // A picked file's URL lives while the block or the backdrop holds it, not
  // while this view is mounted: desktop mode and the VR view mount panes
  // anew, and a pane and the backdrop can show the same file.
  const loadUrl = (text: string) => {
    if (synced && wallpaper) return wallpaper.getState().update({ url: text });
    workspaces.getState().updateBlock(block.id, { src: text, fileName: undefined, title: videoTitleFromUrl(text) });
  };
  const loadFile = (file: File) => {
    const url = objectUrls.make(file);
    if (synced && wallpaper) return wallpaper.getState().setLocalVideo(url, file.name);
    workspaces.getState().updateBlock(block.id, { src: url, fileName: file.name, title: file.name });
  };

  if (!isLiveSource(source, objectUrls)) return <EmptyState synced={synced} onUrl={loadUrl} onFile={loadFile} />;
  return <Player source={source} title={block.title} fit={block.fit ?? 'contain'} synced={synced} />;
}

function EmptyState({ synced, onUrl, onFile }: { synced: boolean; onUrl(text: string): void; onFile(file: File): void }) {
  const [text, setText] = useState('');
  const picker = useRef<HTMLInputElement>(null);
  const load = () => {
    const t = text.trim();
    if (t) onUrl(t);
  };
  return (
    <div className="zarn-media-empty">
      <div className="zarn-media-label">▦ VIDEO {synced && <span className="zarn-media-synced-tag">· SYNCED</span>}</div>
      <button type="button" onClick={() => picker.current?.click()}>Choose a video file…</button>
      <input ref={picker} type="file" accept="video/*" hidden aria-label="Video file"
        onChange={(e) => { const f = e.target.files?.[0]; if (f) onFile(f); e.target.value = ''; }} />
      <div className="zarn-media-url">
        <input value={text} placeholder="…or paste a video URL" spellCheck={false} aria-label="Video URL"
          onChange={(e) => setText(e.target.value)} onKeyDown={(e) => { if (e.key === 'Enter') load(); }} />
        <button type="button" onClick={load}>LOAD</button>
      </div>
    </div>
  );
}

function Player({ source, title, fit, synced }: { source: string; title: string; fit: Fit; synced: boolean }) {
  const { playbackClock } = useProgram();
  const resolved = resolveVideoSource(source, false, window.location.origin);
  const box = useRef<HTMLDivElement>(null);
  const size = useSize(box);
  const frame = useRef<HTMLIFrameElement>(null);
  const video = useRef<HTMLVideoElement>(null);

  // An embedded player's position reports, taken only from its own frame.
  useEffect(() => {
    if (!synced || resolved.kind !== 'embed') return;
    const onMessage = (e: MessageEvent) => {
      if (!frame.current || e.source !== frame.current.contentWindow) return;
      const info = playerInfo(e.data);
      if (info) playbackClock.getState().report(info.time, info.paused);
    };
    window.addEventListener('message', onMessage);
    const timer = setTimeout(() => frame.current?.contentWindow?.postMessage(listeningMessage(), '*'), LISTENING_DELAY_MS);
    return () => { window.removeEventListener('message', onMessage); clearTimeout(timer); };
  }, [synced, resolved.kind, resolved.url]);

  useEffect(() => {
    const v = video.current;
    if (!v) return;
    const t = () => v.currentTime.toFixed(2);
    const report = () => { if (synced) playbackClock.getState().report(v.currentTime, v.paused); };
    const playing = () => console.warn(`[media-video] playing t=${t()} rs=${v.readyState}`);
    const waiting = () => console.warn(`[media-video] WAITING t=${t()} rs=${v.readyState}`);
    const stalled = () => console.warn(`[media-video] STALLED t=${t()} ns=${v.networkState}`);
    const failed = () => console.warn('[media-video] ERROR');
    const events: [string, () => void][] = [
      ['timeupdate', report], ['play', report], ['pause', report], ['seeked', report],
      ['playing', playing], ['waiting', waiting], ['stalled', stalled], ['error', failed],
    ];
    for (const [name, run] of events) v.addEventListener(name, run);
    return () => { for (const [name, run] of events) v.removeEventListener(name, run); };
  }, [synced, resolved.url]);

  if (resolved.kind === 'embed') {
    const { width, height } = embedBox(size.width, size.height, fit);
    return (
      <div ref={box} className="zarn-media-player">
        <iframe ref={frame} src={resolved.url} title={title} allow="autoplay; encrypted-media; picture-in-picture; fullscreen"
          style={{ width, height, border: 0 }} />
      </div>
    );
  }
  return (
    <div ref={box} className="zarn-media-player">
      <video ref={video} src={resolved.url} controls autoPlay muted loop playsInline style={{ objectFit: fit }} />
    </div>
  );
}
