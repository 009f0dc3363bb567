// The fleet's input: the requirement chips and the text, which may begin
// with "@agent" / "#shell"; chips override what the text names.

import { useSlice } from '../../base/components/useSlice';
import { localShells } from '../../workspace/model/localShells';
import { useState } from 'react';
import { AGENT_CLIS } from '../../base/model/agentClis';
import { parseFilterPrefix } from '../model/filterPrefix';
import { FLEET_SHELLS, type FleetShell, type TaskFilter } from '../model/task';
import { TaskComposer } from './TaskComposer';

const AGENT_IDS = AGENT_CLIS.map((a) => a.id).filter((id) => id !== 'none');

// The text's lines with the filter each fleet task gets.
export function fleetTasksOf(text: string, chips: TaskFilter): { lines: string[]; filter: TaskFilter } {
  const parsed = parseFilterPrefix(text);
  const filter: TaskFilter = { ...parsed.filter };
  if (chips.agent) filter.agent = chips.agent;
  if (chips.shell) filter.shell = chips.shell;
  return { lines: parsed.lines, filter };
}

export function FleetComposer({ onQueue }: { onQueue(text: string, filter: TaskFilter): void }) {
  const [agent, setAgent] = useState<string | undefined>();
  const [shell, setShell] = useState<FleetShell | undefined>();
  const submit = (text: string) => {
    const { lines, filter } = fleetTasksOf(text, { agent, shell });
    for (const line of lines) onQueue(line, filter);
  };
  // Only the shells that can run here: WSL with a distribution, pwsh where
  // one is on the PATH; cmd never.
  const wsl = useSlice(localShells, (s) => s.distros.length > 0);
  const pwsh = useSlice(localShells, (s) => s.pwsh);
  const offeredShells = FLEET_SHELLS.filter((s) => (s === 'wsl' && wsl) || (s === 'pwsh' && pwsh));
  const chip = (label: string, on: boolean, click: () => void) => (
    <button key={label} type="button" className={`zarn-require-chip${on ? ' is-on' : ''}`} aria-pressed={on} onClick={click}>{label}</button>
  );
  return (
    <TaskComposer placeholder="Dispatch to the fleet…  (Enter to queue · Shift+Enter for multiple)" button="DISPATCH"
      onSubmit={submit} escapeClears>
      <div className="zarn-require">
        <span className="zarn-tasks-label">REQUIRE:</span>
        {chip('Any', !agent && !shell, () => { setAgent(undefined); setShell(undefined); })}
        {AGENT_IDS.map((id) => chip(`@${id}`, agent === id, () => setAgent(agent === id ? undefined : id)))}
        {offeredShells.map((s) => chip(`#${s}`, shell === s, () => setShell(shell === s ? undefined : s)))}
      </div>
    </TaskComposer>
  );
}
