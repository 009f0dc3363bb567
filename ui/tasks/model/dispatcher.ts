// The task dispatcher: once a second it feeds queued tasks to enlisted
// terminals that have been quiet long enough, and completes the task a
// terminal holds once it has gone busy and quiet again (or never went busy
// for 12 s). Busy and quiet come from the pane status records. A worker
// whose session has ended, or that would not take a task's text, gives the
// task back with the reason and leaves the queue: such a task is never
// "done". Everything is read fresh from the stores at each step, so edits
// between ticks count.

import type { StoreApi } from 'zustand/vanilla';
import type { Timers } from '../../base/model/timers';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';
import type { Block, Workspace } from '../../workspace/model/types';
import { filterMatches, FLEET_QUEUE, type Task, type WorkspaceTaskSettings } from './task';
import { taskSettingsOf, type TaskQueueState } from './taskQueueStore';

export const DISPATCH_TICK_MS = 1000;
export const NEVER_BUSY_MS = 12_000;
export const SUBMIT_DELAY_MS = 80;

export const SESSION_ENDED = "its terminal's session ended";
export const notTakenText = (error: unknown): string =>
  `its terminal did not take the text (${(typeof error === 'string' ? error : error instanceof Error ? error.message : '') || 'no reason given'})`;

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
  // Calls `ended` once the session ends; gives back the way to stop listening.
  watchEnd(ptyId: string, ended: () => void): () => void;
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
  // The sessions listened to, by terminal, and those that have ended.
  const watched = new Map<string, { ptyId: string; stop: () => void }>();
  const ended = new Set<string>();
  const watch = (terminalId: string, ptyId: string) => {
    if (watched.get(terminalId)?.ptyId === ptyId) return;
    watched.get(terminalId)?.stop();
    watched.set(terminalId, { ptyId, stop: deps.watchEnd(ptyId, () => void ended.add(ptyId)) });
  };
  const unwatch = (terminalId: string) => {
    watched.get(terminalId)?.stop();
    watched.delete(terminalId);
  };

  const holds = (t: Tracking | undefined): t is Tracking & { queue: string; taskId: string } =>
    !!t && t.queue !== undefined && t.taskId !== undefined;
  const release = (t: Tracking) => {
    delete t.queue;
    delete t.taskId;
    t.sawBusy = false;
  };
  const stillClaimed = (queue: string, taskId: string, worker: string): boolean =>
    !!q().panes[queue]?.tasks.some((task) => task.id === taskId && task.status === 'running' && task.claimedBy === worker);

  // The worker is done for: its task (when it still holds it) goes back
  // with the reason and it leaves the queue.
  const giveUp = (queue: string, worker: string, reason: string) => {
    const track = tracked.get(worker);
    const taskId = holds(track) && track.queue === queue && stillClaimed(queue, track.taskId, worker) ? track.taskId : undefined;
    q().giveBack(queue, taskId, worker, reason);
    if (track && holds(track) && track.queue === queue) release(track);
  };

  const type = (block: Block, queue: string, task: Task, settings: WorkspaceTaskSettings) => {
    const id = block.ptyId!;
    const refused = (what: string) => (e: unknown) => {
      deps.logError(what, e);
      if (stillClaimed(queue, task.id, block.id)) giveUp(queue, block.id, notTakenText(e));
    };
    deps.ptyWrite(id, task.text).then(() => {
      if (!settings.submitOnSend) return;
      deps.timers.setTimeout(() => {
        deps.ptyWrite(id, '\r').catch(refused('pressing Enter after a task failed'));
      }, SUBMIT_DELAY_MS);
    }, refused('typing a task failed'));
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
      for (const id of [...watched.keys()]) if (!terminals.has(id)) unwatch(id);
      const enlisted = new Set([...Object.values(q().panes).flatMap((queue) => queue.workers), ...q().fleet]);
      for (const [id, { block }] of terminals) {
        let track = tracked.get(id);
        if (!track) tracked.set(id, (track = { sawBusy: false, dispatchedAt: 0, ptySeenAt: now }));
        if (block.ptyId && track.ptyId !== block.ptyId) {
          track.ptyId = block.ptyId;
          track.ptySeenAt = now;
        }
        if (block.ptyId && enlisted.has(id)) watch(id, block.ptyId);
        else unwatch(id);
      }
      const hasEnded = (id: string) => {
        const ptyId = terminals.get(id)?.block.ptyId;
        return ptyId !== undefined && ended.has(ptyId);
      };
      const live = (id: string): Located | undefined => {
        const found = terminals.get(id);
        return found?.block.ptyId && !ended.has(found.block.ptyId) ? found : undefined;
      };

      // 1b. A terminal whose session has ended gives back what it holds and
      // leaves every queue it works for.
      for (const id of terminals.keys()) {
        if (!hasEnded(id)) continue;
        const track = tracked.get(id)!;
        if (holds(track) && stillClaimed(track.queue, track.taskId, id)) giveUp(track.queue, id, SESSION_ENDED);
        for (const [queueId, queue] of Object.entries(q().panes)) {
          if (queueId !== FLEET_QUEUE && queue.workers.includes(id)) giveUp(queueId, id, SESSION_ENDED);
        }
        if (q().fleet.includes(id)) giveUp(FLEET_QUEUE, id, SESSION_ENDED);
      }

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
          hold(r.track, queueId, task, now);
          type(located.block, queueId, task, settings);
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
        hold(tracked.get(c.id)!, FLEET_QUEUE, task, now);
        type(c.located.block, FLEET_QUEUE, task, c.settings);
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
