// The notification pills, centred 48 px above the bottom edge, above
// everything and transparent to the mouse. Each pill is an overlay of its
// own, so only a browser pane under one hides.

import { useRef } from 'react';
import { useOverlay } from '../../base/components/useOverlay';
import { useSlice } from '../../base/components/useSlice';
import type { Toast } from '../../base/model/toasts';
import { useProgram } from '../../state/programContext';

const MARK = { success: '✓ ', error: '⚠ ', info: '' } as const;

function Pill({ toast }: { toast: Toast }) {
  const box = useRef<HTMLDivElement>(null);
  useOverlay(true, box);
  return (
    <div ref={box} className={`zarn-toast zarn-toast-${toast.kind}`} role={toast.kind === 'error' ? 'alert' : 'status'}>
      {MARK[toast.kind]}{toast.message}
    </div>
  );
}

export function Toasts() {
  const list = useSlice(useProgram().toasts, (s) => s.toasts);
  return (
    <div className="zarn-toasts" aria-live="polite">
      {list.map((t) => <Pill key={t.id} toast={t} />)}
    </div>
  );
}
