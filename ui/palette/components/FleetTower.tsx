// What the task queues add to the command center: the queued count, the
// task each pane runs, the fleet's dispatch switch, failed tasks in NEEDS
// YOU, and the dispatch tower (members, backlog, composer).

import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import { FleetComposer } from '../../tasks/components/FleetComposer';
import { FleetMemberList } from '../../tasks/components/FleetMembers';
import { fleetMembers } from '../../tasks/model/fleetMembers';
import { unmatchedCount } from '../../tasks/model/dispatcher';
import { FLEET_QUEUE, type Task } from '../../tasks/model/task';
import type { TaskQueueState } from '../../tasks/model/taskQueueStore';
import { paneTitle } from '../../workspace/model/paneLook';
import type { Workspace } from '../../workspace/model/types';

type Queues = TaskQueueState['panes'];

export function queuedCount(panes: Queues): number {
  return Object.values(panes).reduce((n, q) => n + q.tasks.filter((t) => t.status === 'queued').length, 0);
}

export function runningTaskText(panes: Queues, blockId: string): string | undefined {
  for (const q of Object.values(panes)) {
    const task = q.tasks.find((t) => t.status === 'running' && t.claimedBy === blockId);
    if (task) return task.text;
  }
  return undefined;
}

export function failedTasks(panes: Queues): { queue: string; task: Task }[] {
  return Object.entries(panes).flatMap(([queue, q]) => q.tasks.filter((t) => t.status === 'failed').map((task) => ({ queue, task })));
}

export function DispatchToggle({ store }: { store: StoreApi<TaskQueueState> }) {
  const on = useSlice(store, (s) => s.fleetDispatch);
  return (
    <button type="button" className={`zarn-cc-dispatch${on ? ' is-on' : ''}`} onClick={() => store.getState().setFleetDispatch(!on)}
      title={on ? 'Fleet dispatch ON — free members pull the next matching task' : 'Fleet dispatch HALTED — nothing auto-dispatches'}>
      {on ? 'DISPATCHING' : 'HALTED'}
    </button>
  );
}

export function FailedChips({ store }: { store: StoreApi<TaskQueueState> }) {
  const panes = useSlice(store, (s) => s.panes);
  return (
    <>
      {failedTasks(panes).map(({ queue, task }) => (
        <button key={task.id} type="button" className="zarn-cc-chip is-failed" title="Send this task back to its queue"
          onClick={() => store.getState().requeue(queue, task.id)}>{task.text} ↺</button>
      ))}
    </>
  );
}

const tags = (t: Task) => [t.filter?.agent && `@${t.filter.agent}`, t.filter?.shell && `#${t.filter.shell}`].filter(Boolean).join(' ');

export function DispatchTower({ store, workspaces, onJump }: {
  store: StoreApi<TaskQueueState>; workspaces: readonly Workspace[]; onJump(blockId: string): void;
}) {
  const panes = useSlice(store, (s) => s.panes);
  const fleet = useSlice(store, (s) => s.fleet);
  const members = fleetMembers(fleet, workspaces);
  const unmatched = unmatchedCount({ panes, fleet }, workspaces);
  const backlog = (panes[FLEET_QUEUE]?.tasks ?? []).filter((t) => t.status === 'queued' || t.status === 'running');
  const titleOf = (id: string | undefined) => {
    for (const ws of workspaces) if (id && ws.blocks[id]) return paneTitle(ws.blocks[id]!);
    return undefined;
  };
  return (
    <aside className="zarn-cc-tower" aria-label="Dispatch tower">
      <header className="zarn-cc-tower-head">
        <span className="zarn-cc-mark">◇</span> DISPATCH TOWER
        <span className="zarn-cc-card-count">{members.length} {members.length === 1 ? 'member' : 'members'}</span>
      </header>
      <FleetMemberList members={members} onJump={onJump} onRemove={(id) => store.getState().toggleFleet(id)} />
      {unmatched > 0 && (
        <p className="zarn-cc-unmatched">{unmatched} queued · no matching member — loosen the requirement or enlist a matching terminal.</p>
      )}
      <div className="zarn-cc-backlog">
        <div className="zarn-cc-attention-label">BACKLOG · {backlog.length}</div>
        {backlog.length === 0 && <p className="zarn-cc-none">Nothing queued. Dispatch below and it flows to any free member.</p>}
        {backlog.map((t) => (
          <div key={t.id} className="zarn-cc-task">
            <span className={`zarn-cc-dot${t.status === 'running' ? ' is-pulsing is-running' : ''}`} />
            <span className="zarn-cc-task-text">{t.text}{tags(t) && <span className="zarn-cc-tag"> {tags(t)}</span>}</span>
            <span className="zarn-cc-row-line">
              {t.status === 'running' ? (titleOf(t.claimedBy) ? `▸ ${titleOf(t.claimedBy)}` : 'RUNNING') : 'QUEUED'}
            </span>
          </div>
        ))}
      </div>
      <FleetComposer onQueue={(text, filter) => store.getState().addFleetTask(text, filter)} />
    </aside>
  );
}
