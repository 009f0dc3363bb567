// A worker of a workspace queue: status dot, pane title and "×".

import { usePaneTelemetry } from '../../state/paneStatusHooks';
import { paneTitle, statusLook } from '../../workspace/model/paneLook';
import type { Block } from '../../workspace/model/types';

// Thinking and speaking both show as thinking; only the statuses that need
// an eye keep their own colour.
export function workerDotLook(status: string | undefined): { color: string; pulse: boolean } {
  if (status === 'thinking' || status === 'speaking') return { color: statusLook('thinking').color, pulse: true };
  if (status === 'awaiting') return { color: statusLook('awaiting').color, pulse: true };
  if (status === 'error') return { color: statusLook('error').color, pulse: false };
  return { color: statusLook('idle').color, pulse: false };
}

export function WorkerChip({ block, onRemove }: { block: Block; onRemove(): void }) {
  const record = usePaneTelemetry(block.id);
  const dot = workerDotLook(record?.status);
  return (
    <span className="zarn-worker-chip" data-worker-id={block.id}>
      <span className={`zarn-worker-dot${dot.pulse ? ' is-pulsing' : ''}`} style={{ background: dot.color }} />
      {paneTitle(block)}
      <button type="button" title="Stop this pane pulling from the queue" onClick={onRemove}>×</button>
    </span>
  );
}
