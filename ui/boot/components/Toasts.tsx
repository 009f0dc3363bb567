// The notification pills, centred 48 px above the bottom edge, above
// everything and transparent to the mouse.

import { useSlice } from '../../base/components/useSlice';
import { toasts } from '../../base/model/toasts';

const MARK = { success: '✓ ', error: '⚠ ', info: '' } as const;

export function Toasts() {
  const list = useSlice(toasts, (s) => s.toasts);
  return (
    <div className="zarn-toasts" aria-live="polite">
      {list.map((t) => (
        <div key={t.id} className={`zarn-toast zarn-toast-${t.kind}`} role={t.kind === 'error' ? 'alert' : 'status'}>
          {MARK[t.kind]}{t.message}
        </div>
      ))}
    </div>
  );
}
