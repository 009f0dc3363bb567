// The VR view's "HEADSET PRESENCE" panel: what the presence probe found, how
// long ago it ran, and its errors.

import { useEffect, useRef, useState } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { STATUS_COLORS } from '../model/orbits';
import type { VrStatus } from '../model/vrStore';

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

export function VrStatusPanel({ status, onClose }: { status: VrStatus | null; onClose(): void }) {
  const now = useNow();
  const box = useRef<HTMLElement>(null);
  useOverlay(true, box);
  const s = status;
  const dot = s?.headset_live ? STATUS_COLORS.done : s?.runtime_installed ? STATUS_COLORS.awaiting : STATUS_COLORS.idle;
  const name = s?.system_name || s?.runtime_name || (s?.runtime_installed ? 'Runtime detected' : 'No VR runtime detected');
  const line = s?.headset_live ? 'Headset live'
    : s?.runtime_installed ? 'Runtime installed — no headset detected' : 'Plug in a headset and install its OpenXR runtime';
  const probed = s?.last_probe_ms != null
    ? `LAST PROBED ${Math.max(0, Math.round((now - s.last_probe_ms) / 1000))}s AGO` : 'NOT YET PROBED';
  return (
    <aside ref={box} className="zarn-vr-status" aria-label="HEADSET PRESENCE">
      <header>
        <h2>HEADSET PRESENCE</h2>
        <button type="button" title="Collapse" onClick={onClose}>✕</button>
      </header>
      <div className="zarn-vr-status-name"><span className="zarn-vr-dot" style={{ background: dot }} aria-hidden="true" />{name}</div>
      <p>{line}</p>
      {(s?.runtime_name || s?.runtime_path) && (
        <p className="zarn-vr-runtime"><b>RUNTIME</b> {s.runtime_name}{s.runtime_path ? ` · ${s.runtime_path}` : ''}</p>
      )}
      <p className="zarn-vr-probed">{probed}</p>
      {s?.probe_error && <p className="zarn-vr-error">{s.probe_error}</p>}
      {s?.loader_ok === false && <p className="zarn-vr-error">OpenXR loader missing from this install — reinstall Zarn.</p>}
      <button type="button" disabled>🎙 Dictation — coming soon</button>
    </aside>
  );
}
