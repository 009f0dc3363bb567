// One task of a queue: status dot, text (double-click edits an unfinished
// one in place), requirement tags and the hover buttons.

import { useState, type KeyboardEvent } from 'react';
import { isFinished, type Task } from '../model/task';
import type { TaskQueueState } from '../model/taskQueueStore';

export interface TaskRowProps {
  queue: string;
  task: Task;
  first: boolean;
  last: boolean;
  ops: Pick<TaskQueueState, 'updateTask' | 'moveTask' | 'requeue' | 'removeTask'>;
}

export function TaskRow({ queue, task, first, last, ops }: TaskRowProps) {
  const [editing, setEditing] = useState<string | null>(null);
  const finished = isFinished(task);
  const save = () => {
    if (editing === null) return;
    const text = editing.trim();
    if (text && text !== task.text) ops.updateTask(queue, task.id, { text });
    setEditing(null);
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') save();
    else if (e.key === 'Escape') setEditing(null);
  };
  return (
    <li className={`zarn-task is-${task.status}`} data-task-id={task.id} data-status={task.status}>
      <span className="zarn-task-dot" aria-label={task.status} />
      {editing !== null
        ? <input className="zarn-task-edit" autoFocus value={editing} aria-label="Edit task"
            onChange={(e) => setEditing(e.target.value)} onBlur={save} onKeyDown={onKey} />
        : (
          <span className="zarn-task-text" title={finished ? task.text : 'Double-click to edit'}
            onDoubleClick={() => { if (!finished) setEditing(task.text); }}>{task.text}</span>
        )}
      {task.status === 'queued' && task.returned && (
        <span className="zarn-task-returned" title={`Back in the queue: ${task.returned}`}>⚠ {task.returned}</span>
      )}
      {task.filter?.agent && <span className="zarn-task-tag">@{task.filter.agent}</span>}
      {task.filter?.shell && <span className="zarn-task-tag">#{task.filter.shell}</span>}
      <span className="zarn-task-buttons">
        {!finished && (
          <>
            <button type="button" title="Move up" disabled={first} onClick={() => ops.moveTask(queue, task.id, -1)}>▲</button>
            <button type="button" title="Move down" disabled={last} onClick={() => ops.moveTask(queue, task.id, 1)}>▼</button>
          </>
        )}
        {(finished || task.status === 'running') && (
          <button type="button" title="Send back to the queue" onClick={() => ops.requeue(queue, task.id)}>↺</button>
        )}
        <button type="button" title="Remove" onClick={() => ops.removeTask(queue, task.id)}>×</button>
      </span>
      {task.status === 'running' && <span className="zarn-task-bar" />}
    </li>
  );
}

export function TaskList({ queue, tasks, ops }: { queue: string; tasks: readonly Task[]; ops: TaskRowProps['ops'] }) {
  return (
    <ul className="zarn-task-list">
      {tasks.map((task, i) => (
        <TaskRow key={task.id} queue={queue} task={task} first={i === 0} last={i === tasks.length - 1} ops={ops} />
      ))}
    </ul>
  );
}
