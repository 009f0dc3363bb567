// The task pane of a workspace: its queue, its workers and the workspace's
// dispatch settings.

import { useState } from 'react';
import type { StoreApi } from 'zustand/vanilla';
import { useSlice } from '../../base/components/useSlice';
import type { Block, Workspace } from '../../workspace/model/types';
import { emptyQueue, queueCounts } from '../model/task';
import { taskSettingsOf, type TaskQueueState } from '../model/taskQueueStore';
import { TaskComposer } from './TaskComposer';
import { TaskList } from './TaskRow';
import { WorkerChip } from './WorkerChip';

const EMPTY = emptyQueue();

export function QueueView({ block, workspace, store }: { block: Block; workspace: Workspace | undefined; store: StoreApi<TaskQueueState> }) {
  const queue = useSlice(store, (s) => s.panes[block.id] ?? EMPTY);
  const settings = useSlice(store, (s) => taskSettingsOf(s, workspace?.id));
  const ops = store.getState();
  const [settingsOpen, setSettingsOpen] = useState(false);
  const counts = queueCounts(queue.tasks);
  const finished = counts.done + counts.failed;
  const busy = queue.autoDispatch && counts.queued + counts.running > 0;
  const workers = queue.workers.map((id) => workspace?.blocks[id]).filter((b): b is Block => b?.kind === 'terminal');

  const queueText = (text: string) => (/[\r\n]/.test(text) ? ops.addMany(block.id, text) : ops.addTask(block.id, text));

  return (
    <div className="zarn-tasks" data-queue-id={block.id}>
      <span className={`zarn-tasks-line${busy ? ' is-busy' : ''}`} />
      <header className="zarn-tasks-header">
        <span className="zarn-tasks-mark">⛓</span>
        <span className="zarn-tasks-heading">TASK QUEUE</span>
        <span className="zarn-tasks-counts">{`${counts.queued} queued · ${counts.running} running · ${counts.done} done`}</span>
        <span className="zarn-pane-fill" />
        <button type="button" className={`zarn-tasks-toggle${queue.autoDispatch ? ' is-on' : ''}`}
          title={queue.autoDispatch ? 'Auto-dispatch ON — idle workers pull the next task' : "Auto-dispatch paused — tasks won't be sent automatically"}
          onClick={() => ops.setAutoDispatch(block.id, !queue.autoDispatch)}>{queue.autoDispatch ? 'DISPATCHING' : 'PAUSED'}</button>
        <button type="button" className={`zarn-tasks-gear${settingsOpen ? ' is-on' : ''}`} title="Dispatch settings"
          onClick={() => setSettingsOpen((o) => !o)}>⚙</button>
      </header>
      {settingsOpen && workspace && (
        <div className="zarn-tasks-settings">
          <label className="zarn-tasks-grace">
            <span>IDLE SETTLE</span>
            <span className="zarn-tasks-grace-value">{`${(settings.graceMs / 1000).toFixed(1)}s`}</span>
            <input type="range" min={1000} max={15000} step={500} value={settings.graceMs} aria-label="Idle settle"
              onChange={(e) => ops.setGrace(workspace.id, Number(e.target.value))} />
          </label>
          <p className="zarn-tasks-note">
            How long a worker must stay quiet before it&apos;s treated as finished and fed the next task. Raise it if agents pause
            mid-task. Shared by every task pane in this workspace.
          </p>
          <label className="zarn-tasks-check">
            <input type="checkbox" checked={settings.submitOnSend} onChange={(e) => ops.setSubmitOnSend(workspace.id, e.target.checked)} />
            AUTO-SUBMIT (PRESS ENTER AFTER TYPING)
          </label>
        </div>
      )}
      <div className="zarn-tasks-workers">
        <span className="zarn-tasks-label">PULLING:</span>
        {workers.length === 0
          ? <span className="zarn-tasks-hint">no workers — toggle ⛓ on a terminal&apos;s header to enlist it</span>
          : workers.map((w) => <WorkerChip key={w.id} block={w} onRemove={() => ops.toggleWorker(block.id, w.id)} />)}
      </div>
      <div className="zarn-tasks-body">
        {queue.tasks.length === 0
          ? (
            <div className="zarn-tasks-empty">
              <span className="zarn-tasks-empty-mark">⛓</span>
              <p>
                Queue up work below. Enlist terminals with the <span className="zarn-tasks-symbol">⛓</span> button on their
                header, and each one will pull the next task whenever it goes idle.
              </p>
            </div>
          )
          : <TaskList queue={block.id} tasks={queue.tasks} ops={ops} />}
      </div>
      <TaskComposer placeholder="Add a task…  (Enter to queue · Shift+Enter for multiple)" button="QUEUE" onSubmit={queueText} />
      {finished > 0 && (
        <button type="button" className="zarn-tasks-clear" onClick={() => ops.clearDone(block.id)}>{`CLEAR ${finished} FINISHED`}</button>
      )}
    </div>
  );
}
