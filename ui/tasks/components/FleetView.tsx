// The fleet pane: the one global queue, its members from every workspace,
// the pick policy and the composer with requirements.

import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import type { WorkspaceState } from '../../workspace/model/workspaceStore';
import { unmatchedCount } from '../model/dispatcher';
import { emptyQueue, FLEET_QUEUE, queueCounts } from '../model/task';
import type { TaskQueueState } from '../model/taskQueueStore';
import { FleetComposer } from './FleetComposer';
import { FleetMemberList } from './FleetMembers';
import { fleetMembers } from '../model/fleetMembers';
import { TaskList } from './TaskRow';

const EMPTY = emptyQueue();

export function FleetView({ store, workspaces }: { store: StoreApi<TaskQueueState>; workspaces: StoreApi<WorkspaceState> }) {
  const queue = useSlice(store, (s) => s.panes[FLEET_QUEUE] ?? EMPTY);
  const fleet = useSlice(store, (s) => s.fleet);
  const policy = useSlice(store, (s) => s.fleetPolicy);
  const dispatching = useSlice(store, (s) => s.fleetDispatch);
  const allWorkspaces = useSlice(workspaces, (s) => s.workspaces);
  const ops = store.getState();
  const counts = queueCounts(queue.tasks);
  const finished = counts.done + counts.failed;
  const members = fleetMembers(fleet, allWorkspaces);
  const unmatched = unmatchedCount({ panes: { [FLEET_QUEUE]: queue }, fleet }, allWorkspaces);
  const busy = dispatching && counts.queued + counts.running > 0;

  return (
    <div className="zarn-tasks is-fleet" data-queue-id={FLEET_QUEUE}>
      <span className={`zarn-tasks-line is-fleet${busy ? ' is-busy' : ''}`} />
      <header className="zarn-tasks-header">
        <span className="zarn-tasks-mark">◇</span>
        <span className="zarn-tasks-heading">FLEET</span>
        <span className="zarn-tasks-counts">{`${counts.queued} queued · ${counts.running} running · ${counts.done} done`}</span>
        <span className="zarn-pane-fill" />
        <span className="zarn-fleet-policy" title="How the dispatcher picks among several free members" role="group">
          {(['most-idle', 'fifo'] as const).map((p) => (
            <button key={p} type="button" className={policy === p ? 'is-on' : ''} aria-pressed={policy === p}
              onClick={() => ops.setFleetPolicy(p)}>{p.toUpperCase()}</button>
          ))}
        </span>
        <button type="button" className={`zarn-tasks-toggle${dispatching ? ' is-on' : ''}`}
          title={dispatching ? 'Fleet dispatch ON — free members pull the next matching task' : "Fleet dispatch halted — tasks won't be sent automatically"}
          onClick={() => ops.setFleetDispatch(!dispatching)}>{dispatching ? 'DISPATCHING' : 'HALTED'}</button>
      </header>
      {unmatched > 0 && (
        <div className="zarn-fleet-unmatched">
          {`${unmatched} queued · no matching member (loosen the requirement or enlist a matching terminal)`}
        </div>
      )}
      <p className="zarn-tasks-note">Grace &amp; auto-submit follow each worker&apos;s own workspace settings.</p>
      <FleetMemberList members={members} onJump={(id) => workspaces.getState().requestFocus(id)}
        onRemove={(id) => ops.toggleFleet(id)} />
      <div className="zarn-tasks-body">
        {queue.tasks.length === 0
          ? (
            <div className="zarn-tasks-empty">
              <span className="zarn-tasks-empty-mark">◇</span>
              <p>
                Dispatch work below and it flows to any free fleet member across all workspaces. Enlist terminals via the{' '}
                <span className="zarn-tasks-symbol">⛓</span> button → ◇ Fleet.
              </p>
            </div>
          )
          : <TaskList queue={FLEET_QUEUE} tasks={queue.tasks} ops={ops} />}
      </div>
      <FleetComposer onQueue={(text, filter) => ops.addFleetTask(text, filter)} />
      {finished > 0 && (
        <button type="button" className="zarn-tasks-clear" onClick={() => ops.clearDone(FLEET_QUEUE)}>{`CLEAR ${finished} FINISHED`}</button>
      )}
    </div>
  );
}
