// The task dispatcher: once a second it feeds queued tasks to enlisted
// terminals that have been quiet long enough, and completes the task a
// terminal holds once it has gone busy and quiet again (or never went busy
// for 12 s). Busy and quiet come from the pane status records. Everything is
// read fresh from the stores at each step, so edits between ticks count.

import type { StoreApi } from 'zustand/vanilla';
import type { Timers } from '../../base/model/timers';
import type { PaneStatusRecord } from '../../workspace/model/paneStatusStore';
import type { Block, Workspace } from '../../workspace/model/types';
import { filterMatches, FLEET_QUEUE, type Task, type WorkspaceTaskSettings } from './task';
import { taskSettingsOf, type TaskQueueState } from './taskQueueStore';

export const DISPATCH_TICK_MS = 1000;
export const NEVER_BUSY_MS = 12_000;
export const SUBMIT_DELAY_MS = 80;

export interface Tracking {
  queue?: string;
  taskId?: string;
  sawBusy: boolean;
  dispatchedAt: number;
  // The session the dispatcher saw last and since when: the quiet time of a
  // terminal without a status record counts from there.
  ptyId?: string;
  ptySeenAt: number;
}

export interface DispatcherDeps {
  queue: StoreApi<TaskQueueState>;
  workspaces(): readonly Workspace[];
  statusById(): Record<string, PaneStatusRecord>;
  ptyWrite(id: string, data: string): Promise<unknown>;
  timers: Timers;
  logError(message: string, error: unknown): void;
}

export interface TaskDispatcher {
  tick(now: number): void;
  tracking(terminalId: string): Readonly<Tracking> | undefined;
}

interface Located { block: Block; workspaceId: string }

const isBusy = (status: string) => status !== 'idle' && status !== 'done';

export function createTaskDispatcher(deps: DispatcherDeps): TaskDispatcher {
  const tracked = new Map<string, Tracking>();
  const q = () => deps.queue.getState();

  const holds = (t: Tracking | undefined): t is Tracking & { queue: string; taskId: string } =>
    !!t && t.queue !== undefined && t.taskId !== undefined;
  const release = (t: Tracking) => {
    delete t.queue;
    delete t.taskId;
    t.sawBusy = false;
  };
  const stillClaimed = (queue: string, taskId: string, worker: string): boolean =>
    !!q().panes[queue]?.tasks.some((task) => task.id === taskId && task.status === 'running' && task.claimedBy === worker);

  const type = (block: Block, task: Task, settings: WorkspaceTaskSettings) => {
    const id = block.ptyId!;
    deps.ptyWrite(id, task.text).then(() => {
      if (!settings.submitOnSend) return;
      deps.timers.setTimeout(() => {
        deps.ptyWrite(id, '\r').catch((e) => deps.logError('pressing Enter after a task failed', e));
      }, SUBMIT_DELAY_MS);
    }, (e) => deps.logError('typing a task failed', e));
  };

  interface Reading { status: string; quiet: number; track: Tracking }

  // Status and quiet time of a live terminal; marks a held task as seen busy.
  const read = (located: Located, now: number): Reading => {
    const track = tracked.get(located.block.id)!;
    const record = deps.statusById()[located.block.id];
    const status = record?.status ?? 'idle';
    const since = record ? record.statusSince ?? 0 : track.ptySeenAt;
    if (isBusy(status) && holds(track)) track.sawBusy = true;
    return { status, quiet: now - since, track };
  };

  // A held task: completes it when finished. True when the terminal's turn
  // ends here (busy, or a task still running).
  const settleHeld = (r: Reading, worker: string, settings: WorkspaceTaskSettings, now: number): boolean => {
    const { track } = r;
    if (!holds(track)) return false;
    if (!stillClaimed(track.queue, track.taskId, worker)) {
      // Sent back, removed or taken away meanwhile: nothing to complete.
      release(track);
      return false;
    }
    const finished = track.sawBusy ? r.quiet >= settings.graceMs : now - track.dispatchedAt >= NEVER_BUSY_MS;
    if (!finished) return true;
    q().complete(track.queue, track.taskId);
    release(track);
    return false;
  };

  const hold = (track: Tracking, queue: string, task: Task, now: number) => {
    track.queue = queue;
    track.taskId = task.id;
    track.sawBusy = false;
    track.dispatchedAt = now;
  };

  return {
    tracking: (id) => tracked.get(id),
    tick(now) {
      const workspaces = deps.workspaces();
      const terminals = new Map<string, Located>();
      const taskPaneWorkspace = new Map<string, string>();
      for (const ws of workspaces) {
        for (const block of Object.values(ws.blocks)) {
          if (block.kind === 'terminal') terminals.set(block.id, { block, workspaceId: ws.id });
          else if (block.kind === 'tasks') taskPaneWorkspace.set(block.id, ws.id);
        }
      }

      // 1. Drop what no longer exists.
      const s0 = q();
      const stale = Object.entries(s0.panes).some(([id, queue]) =>
        (id !== FLEET_QUEUE && !taskPaneWorkspace.has(id)) || queue.workers.some((w) => !terminals.has(w)))
        || s0.fleet.some((m) => !terminals.has(m));
      if (stale) q().prune([...taskPaneWorkspace.keys()], [...terminals.keys()]);
      for (const id of [...tracked.keys()]) if (!terminals.has(id)) tracked.delete(id);
      for (const [id, { block }] of terminals) {
        let track = tracked.get(id);
        if (!track) tracked.set(id, (track = { sawBusy: false, dispatchedAt: 0, ptySeenAt: now }));
        if (block.ptyId && track.ptyId !== block.ptyId) {
          track.ptyId = block.ptyId;
          track.ptySeenAt = now;
        }
      }
      const live = (id: string): Located | undefined => {
        const found = terminals.get(id);
        return found?.block.ptyId ? found : undefined;
      };

      // 2. Workspace queues.
      for (const queueId of Object.keys(q().panes)) {
        if (queueId === FLEET_QUEUE) continue;
        const settings = taskSettingsOf(q(), taskPaneWorkspace.get(queueId));
        for (const workerId of [...(q().panes[queueId]?.workers ?? [])]) {
          const located = live(workerId);
          if (!located) continue;
          const r = read(located, now);
          if (isBusy(r.status)) continue;
          if (settleHeld(r, workerId, settings, now)) continue;
          const queue = q().panes[queueId];
          if (!queue?.autoDispatch || r.quiet < settings.graceMs) continue;
          const task = q().claimNext(queueId, workerId);
          if (!task) continue;
          type(located.block, task, settings);
          hold(r.track, queueId, task, now);
        }
      }

      // 3. Fleet members.
      const candidates: { id: string; located: Located; quiet: number; order: number; settings: WorkspaceTaskSettings }[] = [];
      [...q().fleet].forEach((memberId, order) => {
        const located = live(memberId);
        if (!located) return;
        const track = tracked.get(memberId)!;
        if (holds(track) && track.queue !== FLEET_QUEUE) {
          if (q().panes[track.queue]?.workers.includes(memberId)) return;
          if (stillClaimed(track.queue, track.taskId, memberId)) q().requeue(track.queue, track.taskId);
          release(track);
        }
        const settings = taskSettingsOf(q(), located.workspaceId);
        const r = read(located, now);
        if (isBusy(r.status)) return;
        if (settleHeld(r, memberId, settings, now)) return;
        if (!q().fleetDispatch || r.quiet < settings.graceMs) return;
        candidates.push({ id: memberId, located, quiet: r.quiet, order, settings });
      });

      // 4. Free members take matching tasks, most idle first or in fleet order.
      if (q().fleetPolicy === 'fifo') candidates.sort((a, b) => a.order - b.order);
      else candidates.sort((a, b) => b.quiet - a.quiet || a.order - b.order);
      for (const c of candidates) {
        const task = q().claimNextMatching(c.id, { agent: c.located.block.agent, shell: c.located.block.shell });
        if (!task) continue;
        type(c.located.block, task, c.settings);
        hold(tracked.get(c.id)!, FLEET_QUEUE, task, now);
        q().recordDispatch({ workerId: c.id, taskId: task.id, at: now });
      }
    },
  };
}

// Queued fleet tasks that no member could ever take, whatever it is doing.
export function unmatchedCount(state: Pick<TaskQueueState, 'panes' | 'fleet'>, workspaces: readonly Workspace[]): number {
  const members: Block[] = [];
  const wanted = new Set(state.fleet);
  for (const ws of workspaces) for (const b of Object.values(ws.blocks)) if (b.kind === 'terminal' && wanted.has(b.id)) members.push(b);
  const tasks = state.panes[FLEET_QUEUE]?.tasks ?? [];
  return tasks.filter((t) => t.status === 'queued' && !members.some((m) => filterMatches(t.filter, m))).length;
}
