// The palette's fleet mode: a task text (which may begin with "@agent" or
// "#shell" requirements), one fleet task per line on Enter.

import { useState, type KeyboardEvent } from 'react';
import { useSlice } from '../../base/components/useSlice';
import { useProgram } from '../../state/programContext';
import { parseFilterPrefix } from '../../tasks/model/filterPrefix';
import type { TaskFilter } from '../../tasks/model/task';
import { hasWsl, localShells } from '../../workspace/model/localShells';

export const queuedText = (n: number) => (n === 1 ? 'Queued to fleet' : `Queued ${n} tasks to fleet`);

export function FleetMode({ members, addFleetTask, back, close }: {
  members: number; addFleetTask(text: string, filter?: TaskFilter): void; back(): void; close(): void;
}) {
  const { pushToast } = useProgram();
  const [text, setText] = useState('');
  // "#wsl" is offered only where there is a WSL distribution to require.
  const wsl = useSlice(localShells, hasWsl);
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Escape') back();
    else if (e.key === 'Enter' && !e.shiftKey) {
      const { lines, filter } = parseFilterPrefix(text);
      if (lines.length === 0) return;
      for (const line of lines) addFleetTask(line, filter);
      pushToast(queuedText(lines.length), 'success');
      close();
    } else return;
    e.preventDefault();
    e.stopPropagation();
  };
  return (
    <div className="zarn-palette-mode zarn-palette-body" tabIndex={-1} onKeyDown={onKey}>
      <h2>◇ DISPATCH TO FLEET · {members} {members === 1 ? 'member' : 'members'}</h2>
      <textarea autoFocus rows={2} aria-label="Task for the fleet" value={text} onChange={(e) => setText(e.target.value)}
        placeholder={`task for the fleet…  (prefix @claude${wsl ? ' / #wsl' : ''} to require a capability)`} />
      <p className="zarn-palette-keys">
        ↵ QUEUE · ⇧↵ NEW LINE · ESC BACK{members === 0 ? ' · no members yet — enlist a terminal via its ⛓ picker' : ''}
      </p>
    </div>
  );
}
