// The full-screen splash over the sign-in gate and the main view at start:
// the logo and version, "CHECKING FOR UPDATES…", and, when the release feed
// offers a newer signed build, the offer with its progress. Release notes
// are shown as text, never as markup. It counts as an open overlay so no
// browser pane draws over it.

import { useEffect, useMemo, type CSSProperties } from 'react';
import { useStore } from 'zustand';
import { checkForUpdate, getVersion, invoke, relaunch } from '../../ipc';
import { useOverlay } from '../../base/components/useOverlay';
import { ZarnLogo } from '../../base/components/ZarnLogo';
import { createSplash, progressText, type SplashDeps } from '../model/splash';
import './splash.css';

export const programSplashDeps: Omit<SplashDeps, 'onDone'> = {
  getVersion,
  isDebugBuild: () => invoke('is_debug_build'),
  check: checkForUpdate,
  restart: relaunch,
  now: () => Date.now(),
};

// Where the stars behind the logo sit, in % of the window across and down.
const STARS: readonly (readonly [number, number])[] = [[12, 18], [68, 32], [38, 72], [84, 80], [22, 56], [54, 12], [92, 48], [6, 88]];

export function Splash({ onDone, deps = programSplashDeps }: { onDone(): void; deps?: Omit<SplashDeps, 'onDone'> }) {
  const splash = useMemo(() => createSplash({ ...deps, onDone }), [deps, onDone]);
  useEffect(() => {
    splash.mount();
    return () => splash.unmount();
  }, [splash]);
  useOverlay(true);
  const s = useStore(splash.store);
  const busyBar = s.phase === 'downloading' || s.phase === 'installing';
  return (
    <div className={`zarn-splash${s.fading ? ' is-fading' : ''}`} role="dialog" aria-label="Zarn — starting"
      aria-busy={s.phase === 'checking'} data-zarn-drag-region="">
      <div className="zarn-splash-stars" aria-hidden="true">
        {STARS.map(([x, y]) => <span key={`${x} ${y}`} className="zarn-splash-star" style={{ '--x': `${x}%`, '--y': `${y}%` } as CSSProperties} />)}
      </div>
      <div className="zarn-splash-center">
        <ZarnLogo size={48} className="zarn-splash-logo" />
        <div className="zarn-splash-version">{s.version !== null ? `v${s.version}` : '\u00a0'}</div>
        {s.phase === 'checking' && (
          <div className="zarn-splash-checking"><span className="zarn-splash-dot" aria-hidden="true" />CHECKING FOR UPDATES…</div>
        )}
        {s.update && s.phase === 'available' && (
          <section className="zarn-splash-card">
            <div className="zarn-splash-spark" aria-hidden="true">✦</div>
            <div className="zarn-splash-title">Zarn {s.update.version} is available</div>
            <div className="zarn-splash-current">you have {s.update.currentVersion}</div>
            {s.update.body && <div className="zarn-splash-notes">{s.update.body}</div>}
            <div className="zarn-splash-buttons">
              <button type="button" className="zarn-splash-primary" onClick={() => void splash.updateNow()}>Update now</button>
              <button type="button" className="zarn-splash-secondary" onClick={() => splash.skip()}>Skip</button>
            </div>
            {s.error && <div className="zarn-splash-error" role="alert">{s.error}</div>}
          </section>
        )}
        {busyBar && (
          <section className="zarn-splash-progress">
            <div className="zarn-splash-bar">
              {s.total > 0 || s.phase === 'installing'
                ? <div className="zarn-splash-fill" style={{ width: `${s.phase === 'installing' ? 100 : s.percent}%` }} />
                : <div className="zarn-splash-shimmer" />}
            </div>
            <div className="zarn-splash-progress-text">
              <span>{s.phase === 'installing' ? 'Installing — Zarn will restart…' : 'Downloading update…'}</span>
              <span>{progressText(s)}</span>
            </div>
          </section>
        )}
      </div>
    </div>
  );
}
