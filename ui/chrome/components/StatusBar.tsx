// The 32 px status bar: the command-palette button, the extensions button,
// the system gauges (polled while shown and the page is visible) and the
// backdrop button.

import { useEffect, useState } from 'react';
import { invoke } from '../../ipc';
import { gaugeView, metricsTooltip } from '../model/metrics';

export interface MetricsSample { cpu: number | null; ram: number | null; gpu: number | null }

const isMac = () => typeof navigator !== 'undefined' && /Mac/i.test(navigator.platform || navigator.userAgent);

// Asks `system_metrics` now and every 2,000 ms while `active`, skipping
// turns while the page is hidden and asking at once when it shows again.
export function useSystemMetrics(active: boolean): { sample: MetricsSample | null; available: boolean } {
  const [state, setState] = useState<{ sample: MetricsSample | null; available: boolean }>({ sample: null, available: false });
  useEffect(() => {
    if (!active) return;
    let live = true;
    const ask = () => {
      if (document.hidden) return;
      invoke<MetricsSample>('system_metrics').then(
        (sample) => live && setState({ sample, available: true }),
        () => live && setState({ sample: null, available: false }),
      );
    };
    ask();
    const timer = setInterval(ask, 2000);
    const onVisible = () => { if (!document.hidden) ask(); };
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      live = false;
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisible);
    };
  }, [active]);
  return state;
}

export function Gauges() {
  const { sample, available } = useSystemMetrics(true);
  const rows: [string, unknown][] = [['CPU', sample?.cpu], ['GPU', sample?.gpu], ['RAM', sample?.ram]];
  return (
    <div className="zarn-gauges" title={metricsTooltip(available)}>
      {rows.map(([label, value]) => {
        const view = gaugeView(label, value, available);
        return (
          <span key={label} className="zarn-gauge" title={view.tooltip ?? undefined} data-gauge={label}>
            <span className="zarn-gauge-label">{label}</span>
            <span className="zarn-gauge-bar"><span className={`zarn-gauge-fill tone-${view.tone}`} style={{ width: `${view.bar}%` }} /></span>
            <span className="zarn-gauge-value">{view.text}</span>
          </span>
        );
      })}
    </div>
  );
}

export interface StatusBarProps {
  showMetrics: boolean;
  backdropOn: boolean;
  onPalette(): void;
  onExtensions?: () => void;
  extensionsOpen?: boolean;
  onBackdrop?: () => void;
}

export function StatusBar({ showMetrics, backdropOn, onPalette, onExtensions, extensionsOpen = false, onBackdrop }: StatusBarProps) {
  return (
    <footer className="zarn-statusbar">
      <button type="button" className="zarn-palette-button" title="Command palette" onClick={onPalette}>
        <span aria-hidden="true">⌕</span>
        <span className="zarn-palette-text">Search panes, run commands, jump to agent…</span>
        <kbd>{isMac() ? '⌘' : 'Ctrl'}</kbd><kbd>K</kbd>
      </button>
      <span className="zarn-spacer" />
      <button type="button" className={`zarn-status-icon${extensionsOpen ? ' is-on' : ''}`} title="Extensions" data-extensions-button=""
        aria-expanded={extensionsOpen} onClick={onExtensions} disabled={!onExtensions}>⊞</button>
      {showMetrics && <><span className="zarn-sep">·</span><Gauges /></>}
      <span className="zarn-sep">·</span>
      <button type="button" className={`zarn-status-icon${backdropOn ? ' is-on' : ''}`}
        title="Backdrop (image / video / animation / scanlines)" onClick={onBackdrop} disabled={!onBackdrop}>▦</button>
    </footer>
  );
}
