// The status chip of a pane header: dot, label and, while the status
// pulses and its start is known, the time since it began. It subscribes to
// the pane's own status record and to the shared ticker only while it
// shows a time.

import { elapsedText, statusLook } from '../model/paneLook';
import { useTickingNow } from '../../base/components/tickingNow';
import { usePaneTelemetry } from '../../state/paneStatusHooks';

export function StatusChip({ blockId, fallback, fallbackSince }: { blockId: string; fallback?: string; fallbackSince?: number }) {
  const record = usePaneTelemetry(blockId);
  const look = statusLook(record?.status ?? fallback);
  const since = record ? record.statusSince : fallbackSince;
  const timed = look.pulse && since !== undefined;
  const now = useTickingNow(timed);
  return (
    <span className={`zarn-status-chip${look.pulse ? ' is-pulsing' : ''}`} data-status={look.value}
      style={{ color: look.color, background: `rgb(${look.rgb} / 0.15)`, borderColor: `rgb(${look.rgb} / 0.4)` }}>
      <span className="zarn-status-dot" style={{ background: look.color }} />
      {look.label}{timed ? ` · ${elapsedText(since!, now)}` : ''}
    </span>
  );
}

// The 2 px line across the top of the header in the status colour.
export function StatusLine({ blockId, fallback }: { blockId: string; fallback?: string }) {
  const record = usePaneTelemetry(blockId);
  const look = statusLook(record?.status ?? fallback);
  return <span className={`zarn-status-line${look.pulse ? ' is-pulsing' : ''}`} style={{ background: look.color }} />;
}
