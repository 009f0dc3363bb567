// The pickers a pane's colour and agent are chosen with, in the pane's header
// popups and in the bookmark dialog alike.
import { AGENT_CLIS } from '../model/agentClis';

export const PANE_COLORS = ['#22d3ee', '#34d399', '#a855f7', '#f472b6', '#fbbf24', '#fb7185', '#60a5fa', '#f87171'] as const;

export function ColorPicker({ value, onPick }: { value: string | undefined; onPick(color: string | undefined): void }) {
  return (
    <div className="zarn-color-picker">
      <button type="button" className={`zarn-swatch is-default${value ? '' : ' is-selected'}`} title="Default (source color)"
        onClick={() => onPick(undefined)}>✕</button>
      {PANE_COLORS.map((color) => (
        <button key={color} type="button" className={`zarn-swatch${value === color ? ' is-selected' : ''}`} title={color}
          style={{ background: color }} aria-label={color} onClick={() => onPick(color)} />
      ))}
    </div>
  );
}

export function AgentChips({ value, onPick }: { value: string; onPick(agent: string): void }) {
  return (
    <div className="zarn-chips">
      {AGENT_CLIS.map((a) => (
        <button key={a.id} type="button" className={`zarn-chip${value === a.id ? ' is-selected' : ''}`} onClick={() => onPick(a.id)}>
          {a.label}
        </button>
      ))}
    </div>
  );
}
