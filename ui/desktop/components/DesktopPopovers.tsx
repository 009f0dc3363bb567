// The dock's popovers: "⚙ Settings" (wallpaper dim, scanlines, the settings
// screen), "♪ Now playing" (the media widget) and "◷ Focus timer".

import { useEffect, useState, type ReactNode } from 'react';
import { invoke, type CommandName } from '../../ipc';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { FOCUS_PRESETS_MIN, timerText } from '../model/focusTimer';
import { clockText, elapsedAfter, isPlaying, type NowPlaying } from '../model/nowPlaying';

export const DIM_MAX = 80;

function Popover({ title, kind, children }: { title: string; kind: string; children: ReactNode }) {
  useOverlay(true);
  return (
    <div className={`zarn-desk-popover is-${kind}`} role="dialog" aria-label={title} onPointerDown={(e) => e.stopPropagation()}>
      <h3 className="zarn-desk-popover-title">{title}</h3>
      {children}
    </div>
  );
}

export interface SettingsPopoverProps { dim: number; onDim(value: number): void; onOpenSettings(): void }

export function SettingsPopover({ dim, onDim, onOpenSettings }: SettingsPopoverProps) {
  const { wallpaperStore } = useProgram();
  const scanlines = useSlice(wallpaperStore, (s) => s.scanlines);
  return (
    <Popover title="⚙ Settings" kind="settings">
      <label className="zarn-desk-row">
        <span>Wallpaper dim</span>
        <input type="range" min={0} max={DIM_MAX} value={dim} aria-label="Wallpaper dim"
          onChange={(e) => onDim(Number(e.currentTarget.value))} />
        <span className="zarn-desk-value">{dim}%</span>
      </label>
      <div className="zarn-desk-row">
        <span>Scanlines</span>
        <button type="button" role="switch" aria-checked={scanlines} aria-label="Scanlines"
          className={`zarn-desk-switch${scanlines ? ' is-on' : ''}`}
          onClick={() => wallpaperStore.getState().update({ scanlines: !scanlines })} />
      </div>
      <div className="zarn-desk-row">
        <span>Backdrop &amp; wallpaper</span>
        <button type="button" className="zarn-desk-link" onClick={onOpenSettings}>open</button>
      </div>
    </Popover>
  );
}

const media = (cmd: CommandName) => void invoke(cmd).catch(() => {});

// Seconds since the record arrived, counting while it plays.
function useTicks(np: NowPlaying | null): number {
  const [ticks, setTicks] = useState(0);
  useEffect(() => {
    setTicks(0);
    if (!isPlaying(np)) return;
    const timer = setInterval(() => setTicks((t) => t + 1), 1000);
    return () => clearInterval(timer);
  }, [np]);
  return ticks;
}

export function MusicPopover({ nowPlaying }: { nowPlaying: NowPlaying | null }) {
  const ticks = useTicks(nowPlaying);
  if (!nowPlaying?.title) {
    return <Popover title="♪ Now playing" kind="music"><p className="zarn-desk-empty">Nothing playing</p></Popover>;
  }
  const np = nowPlaying;
  const elapsed = elapsedAfter(np, ticks);
  const share = np.duration ? Math.min(1, elapsed / np.duration) : 0;
  return (
    <Popover title="♪ Now playing" kind="music">
      <div className="zarn-desk-track">
        {np.art ? <img className="zarn-desk-art" src={np.art} alt="" /> : <span className="zarn-desk-art" aria-hidden="true">♪</span>}
        <div className="zarn-desk-track-text">
          <div className="zarn-desk-track-title">{np.title}</div>
          <div className="zarn-desk-track-artist">{np.artist || np.app}</div>
        </div>
      </div>
      <div className="zarn-desk-progress"><span style={{ width: `${share * 100}%` }} /></div>
      <div className="zarn-desk-row">
        {np.can_prev && <button type="button" title="Previous" onClick={() => media('media_prev')}>⏮</button>}
        <button type="button" title={isPlaying(np) ? 'Pause' : 'Play'} onClick={() => media('media_play_pause')}>{isPlaying(np) ? '⏸' : '▶'}</button>
        {np.can_next && <button type="button" title="Next" onClick={() => media('media_next')}>⏭</button>}
        <span className="zarn-spacer" />
        <span className="zarn-desk-value">{clockText(elapsed)}{np.duration !== undefined ? ` / ${clockText(np.duration)}` : ''}</span>
      </div>
    </Popover>
  );
}

export function TimerPopover() {
  const { focusTimer } = useProgram();
  const secs = useSlice(focusTimer, (s) => s.secs);
  const running = useSlice(focusTimer, (s) => s.running);
  const t = focusTimer.getState();
  return (
    <Popover title="◷ Focus timer" kind="timer">
      <div className="zarn-desk-timer" aria-label="Time left">{timerText(secs)}</div>
      <div className="zarn-desk-row">
        {FOCUS_PRESETS_MIN.map((m) => <button key={m} type="button" onClick={() => t.reset(m * 60)}>{m}m</button>)}
      </div>
      <div className="zarn-desk-row">
        <button type="button" className="zarn-primary" onClick={() => t.toggle()}>{running ? 'Pause' : 'Start'}</button>
        <button type="button" onClick={() => t.reset()}>Reset</button>
      </div>
    </Popover>
  );
}
