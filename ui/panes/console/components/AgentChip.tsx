// The console's agent chooser: the chip names the agent it drives, its menu
// ("HARNESS") lists the agents found here and a plain shell.

import { useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { useOverlay } from '../../../base/components/useOverlay';
import { useClampedPlace, useDismiss } from '../../../base/components/Menu';
import type { HarnessInfo } from '../../../base/model/agentClis';
import { agentChipText, harnessMenuRows } from '../model/harnessMenu';

function HarnessMenu({ x, y, infos, current, onPick, onClose }: {
  x: number; y: number; infos: readonly HarnessInfo[] | null; current: string | undefined;
  onPick(agent: string): void; onClose(): void;
}) {
  const { ref, place } = useClampedPlace(x, y, 220);
  useOverlay(true);
  useDismiss(ref, onClose);
  const rows = harnessMenuRows(infos, current);
  return createPortal(
    <div ref={ref} className="zarn-menu zarn-harness-menu" role="menu" aria-label="Harness" style={{ left: place.left, top: place.top, minWidth: 220 }}>
      <div className="zarn-popup-title">HARNESS</div>
      {rows.map((row) => (
        <button key={row.id} type="button" role="menuitem" className={`zarn-menu-item${row.id === current ? ' is-current' : ''}`}
          onClick={() => onPick(row.id)}>
          <span className="zarn-menu-label">{row.name}</span>
          {row.found
            ? <span className="zarn-harness-ready" title={`installed${row.wsl ? ' (WSL)' : ''}`}>● READY</span>
            : <span className="zarn-harness-na" title="not found on PATH">○ N/A</span>}
        </button>
      ))}
      <div className="zarn-menu-divider" />
      <button type="button" role="menuitem" className={`zarn-menu-item${!current || current === 'none' ? ' is-current' : ''}`}
        onClick={() => onPick('none')}>
        <span className="zarn-menu-label">Plain shell</span>
      </button>
    </div>,
    document.body,
  );
}

export function AgentChip({ agent, infos, onPick }: { agent: string | undefined; infos: readonly HarnessInfo[] | null; onPick(agent: string): void }) {
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button ref={button} type="button" className="zarn-console-agent" title="Choose which agent CLI this console drives"
        onClick={(e) => {
          const r = e.currentTarget.getBoundingClientRect();
          setAt(at ? null : { x: r.left, y: r.bottom + 4 });
        }}>
        <span className="zarn-console-dot" />{agentChipText(agent)} ▾
      </button>
      {at && (
        <HarnessMenu x={at.x} y={at.y} infos={infos} current={agent} onClose={() => setAt(null)}
          onPick={(id) => { setAt(null); onPick(id); }} />
      )}
    </>
  );
}
