// The backdrop panel ("▦ BACKDROP"), opened from the status bar: one
// foldable section per layer (switching a layer on unfolds its section,
// one section open at a time), then the pane look. Escape or a press
// outside closes it.

import { useRef, useState, type ReactNode } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { useDismiss } from '../../base/components/Menu';
import {
  BACKDROP_ANIMATIONS, effectiveVideo, nextFit, percent, type BorderFx, type WallpaperSettings, type WallpaperState,
} from '../model/wallpaper';

type Section = 'image' | 'video' | 'animation';
const LAYER_OF: Record<Section, 'imageOn' | 'videoOn' | 'animationOn'> = { image: 'imageOn', video: 'videoOn', animation: 'animationOn' };

export interface BackdropPanelProps {
  store: StoreApi<WallpaperState>;
  onClose(): void;
  onVideoToPane(src: string, title: string): void;
  // A picked file's URL, kept while the backdrop or a pane shows it.
  createObjectUrl(file: File): string;
}

function Switch({ on, label, onToggle, disabled }: { on: boolean; label: string; onToggle(): void; disabled?: boolean }) {
  return (
    <button type="button" role="switch" aria-checked={on} aria-label={label} disabled={disabled}
      className={`zarn-switch${on ? ' is-on' : ''}`} onClick={onToggle}><span /></button>
  );
}

function Slider({ label, value, min, max, onChange }: { label: ReactNode; value: number; min: number; max: number; onChange(v: number): void }) {
  return (
    <label className="zarn-slider">
      <span>{label}</span>
      <input type="range" min={min} max={max} value={Math.round(value * 100)} onChange={(e) => onChange(Number(e.target.value) / 100)} />
    </label>
  );
}

function FilePick({ label, accept, onFile }: { label: string; accept: string; onFile(file: File): void }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" onClick={() => input.current?.click()}>{label}</button>
      <input ref={input} type="file" accept={accept} hidden aria-label={label}
        onChange={(e) => {
          const file = e.target.files?.[0];
          if (file) onFile(file);
          e.target.value = '';
        }} />
    </>
  );
}

export function BackdropPanel({ store, onClose, onVideoToPane, createObjectUrl }: BackdropPanelProps) {
  const ref = useRef<HTMLDivElement>(null);
  useOverlay(true);
  useDismiss(ref, onClose);
  const s = useSlice(store, (state) => state);
  const set = (partial: Partial<WallpaperSettings>) => store.getState().update(partial);
  const [open, setOpen] = useState<Section | null>(null);
  const toggleLayer = (section: Section) => {
    const key = LAYER_OF[section];
    const on = !s[key];
    set({ [key]: on });
    if (on) setOpen(section);
  };
  const video = effectiveVideo(s);

  const header = (section: Section, title: string) => (
    <div className="zarn-backdrop-section-head">
      <button type="button" className="zarn-fold" aria-expanded={open === section} onClick={() => setOpen(open === section ? null : section)}>
        {open === section ? '▾' : '▸'} {title}
      </button>
      <Switch on={s[LAYER_OF[section]]} label={title} onToggle={() => toggleLayer(section)} />
    </div>
  );

  return (
    <div ref={ref} className="zarn-backdrop-panel" role="dialog" aria-label="Backdrop">
      <div className="zarn-popup-title"><span aria-hidden="true">▦</span> BACKDROP
        <button type="button" className="zarn-panel-close" title="Close (Esc)" onClick={onClose}>×</button>
      </div>

      {header('image', 'IMAGE')}
      {open === 'image' && (
        <div className="zarn-backdrop-section">
          <p>Static wallpaper — the base layer, under video &amp; animation. A default ships selected.</p>
          <div className="zarn-row">
            <FilePick label="Choose image…" accept="image/*" onFile={(f) => store.getState().setLocalImage(createObjectUrl(f), f.name)} />
            <button type="button" title="Back to the default wallpaper"
              onClick={() => { store.getState().clearLocalImage(); set({ imageUrl: '' }); }}>DEFAULT</button>
          </div>
          <input className="zarn-input" placeholder="…or paste an image URL" value={s.imageUrl} onChange={(e) => set({ imageUrl: e.target.value })} />
          {s.imageFileName && (
            <div className="zarn-row"><span className="zarn-file-name">{s.imageFileName}</span>
              <button type="button" onClick={() => store.getState().clearLocalImage()}>clear</button></div>
          )}
          <button type="button" title="Fit (cover / contain / fill)" onClick={() => set({ imageFit: nextFit(s.imageFit) })}>{s.imageFit}</button>
          <Slider label={`Opacity ${percent(s.imageOpacity)}`} value={s.imageOpacity} min={10} max={100} onChange={(v) => set({ imageOpacity: v })} />
        </div>
      )}

      {header('video', 'VIDEO')}
      {open === 'video' && (
        <div className="zarn-backdrop-section">
          <div className="zarn-row">
            <FilePick label="Choose file…" accept="video/*" onFile={(f) => store.getState().setLocalVideo(createObjectUrl(f), f.name)} />
            <button type="button" title="Open this video in a movable pane" disabled={!video}
              onClick={() => video && onVideoToPane(video, s.fileName || 'video')}>→ PANE</button>
          </div>
          <input className="zarn-input" placeholder="…or paste a video URL" value={s.url} onChange={(e) => set({ url: e.target.value })} />
          {s.fileName && (
            <div className="zarn-row"><span className="zarn-file-name">{s.fileName}</span>
              <button type="button" onClick={() => store.getState().clearLocalVideo()}>clear</button></div>
          )}
          <div className="zarn-row">
            <button type="button" aria-pressed={s.muted} className={s.muted ? 'is-on' : ''} onClick={() => set({ muted: !s.muted })}>Mute</button>
            <button type="button" aria-pressed={s.loop} className={s.loop ? 'is-on' : ''} onClick={() => set({ loop: !s.loop })}>Loop</button>
            <button type="button" title="Fit (cover / contain / fill)" onClick={() => set({ fit: nextFit(s.fit) })}>{s.fit}</button>
          </div>
          <label className="zarn-check"><input type="checkbox" checked={s.sync} onChange={(e) => set({ sync: e.target.checked })} />
            Sync with a video pane (same source + playback)</label>
          <Slider label={s.muted ? 'Volume (muted)' : `Volume ${percent(s.volume)}`} value={s.volume} min={0} max={100} onChange={(v) => set({ volume: v })} />
          <Slider label={`Opacity ${percent(s.videoOpacity)}`} value={s.videoOpacity} min={10} max={100} onChange={(v) => set({ videoOpacity: v })} />
        </div>
      )}

      {header('animation', 'ANIMATION')}
      {open === 'animation' && (
        <div className="zarn-backdrop-section">
          <p>Theme-tinted motion. Stacks over the video when both are on.</p>
          <div className="zarn-anim-grid">
            {BACKDROP_ANIMATIONS.map((a) => (
              <button key={a.id} type="button" title={a.hint} className={s.animatedId === a.id ? 'is-selected' : ''}
                aria-pressed={s.animatedId === a.id} onClick={() => set({ animatedId: a.id })}>{a.label}</button>
            ))}
          </div>
          <Slider label={`Opacity ${percent(s.animationOpacity)}`} value={s.animationOpacity} min={10} max={100} onChange={(v) => set({ animationOpacity: v })} />
        </div>
      )}

      <div className="zarn-backdrop-section is-look">
        <Slider label={`Pane background ${percent(s.paneOpacity)}`} value={s.paneOpacity} min={0} max={100} onChange={(v) => set({ paneOpacity: v })} />
        <div className="zarn-row"><span>Frosted panes<small> · backdrop blur</small></span>
          <Switch on={s.frostedPanes} label="Frosted panes" onToggle={() => set({ frostedPanes: !s.frostedPanes })} /></div>
        <div className="zarn-row"><span>CRT scanlines<small> · whole window</small></span>
          <Switch on={s.scanlines} label="CRT scanlines" onToggle={() => set({ scanlines: !s.scanlines })} /></div>
        <div className="zarn-row"><span>Border FX<small> · every pane</small></span>
          {(['off', 'strobe', 'wave'] as BorderFx[]).map((fx) => (
            <button key={fx} type="button" aria-pressed={s.borderFx === fx} className={s.borderFx === fx ? 'is-selected' : ''}
              onClick={() => set({ borderFx: fx })}>{fx}</button>
          ))}</div>
        <label className="zarn-check"><input type="checkbox" checked={s.borderFxSpectrum} disabled={s.borderFx === 'off'}
          onChange={(e) => set({ borderFxSpectrum: e.target.checked })} />Full spectrum<small>· RGB rainbow vs theme colours</small></label>
        {s.error && <div className="zarn-error-text" role="alert">{s.error}</div>}
      </div>
    </div>
  );
}
