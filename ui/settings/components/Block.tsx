// A labelled block of a section (label in capitals, hint, content) and the
// on/off switch the sections use.

import type { ReactNode } from 'react';

export function Block({ label, hint, children }: { label: string; hint?: ReactNode; children?: ReactNode }) {
  return (
    <div className="zarn-settings-block">
      <div className="zarn-settings-block-label">{label.toUpperCase()}</div>
      {hint && <div className="zarn-settings-hint">{hint}</div>}
      {children}
    </div>
  );
}

export function Toggle({ on, label, onToggle }: { on: boolean; label: string; onToggle(): void }) {
  return (
    <label className="zarn-settings-toggle">
      <button type="button" role="switch" aria-checked={on} aria-label={label}
        className={`zarn-switch${on ? ' is-on' : ''}`} onClick={onToggle}><span /></button>
      <span>{label}</span>
    </label>
  );
}
