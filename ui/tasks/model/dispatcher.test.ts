// The dispatcher as a tick over plain stores: a fake clock, workspaces as
// data, pane statuses set by hand and a recording terminal writer.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PaneStatusRecord } from '../../base/model/paneStatusStore';
import type { Block, Workspace } from '../../workspace/model/types';
import { createTaskDispatcher, SESSION_ENDED, unmatchedCount } from './dispatcher';
import { FLEET_QUEUE } from './task';
import { createTaskQueueStore } from './taskQueueStore';

const term = (id: string, extra: Partial<Block> = {}): Block => ({ id, kind: 'terminal', title: id, ptyId: `pty-${id}`, ...extra });

function harness(blocks: Block[]) {
  let n = 0;
  const { store } = createTaskQueueStore({ newId: () => `t${++n}`, now: () => Date.now() }, { storage: null });
  const ws: Workspace = {
    id: 'ws', name: 'ws', root: null, maximizedNodeId: null,
    blocks: Object.fromEntries([{ id: 'pane', kind: 'tasks', title: 'tasks' } as Block, ...blocks].map((b) => [b.id, b])),
  };
  const workspaces = [ws];
  const status: Record<string, PaneStatusRecord> = {};
  const writes: [string, string][] = [];
  const errors: unknown[] = [];
  let failWrites = false;
  const endListeners = new Map<string, () => void>();
  const dispatcher = createTaskDispatcher({
    queue: store,
    workspaces: () => workspaces,
    statusById: () => status,
    ptyWrite: (id, data) => {
      writes.push([id, data]);
      return failWrites ? Promise.reject('pty not found: pty-w') : Promise.resolve(null);
    },
    watchEnd(ptyId, ended) {
      endListeners.set(ptyId, ended);
      return () => void endListeners.delete(ptyId);
    },
    timers: { setTimeout: (fn, ms) => setTimeout(fn, ms), clearTimeout: (h) => clearTimeout(h as number) },
    logError: (_m, e) => errors.push(e),
  });
  const q = () => store.getState();
  return {
    q, ws, writes, errors, dispatcher,
    failWrites: () => { failWrites = true; },
    // The session's end as the native side reports it.
    endSession(ptyId: string) { endListeners.get(ptyId)?.(); },
    listening: () => [...endListeners.keys()],
    setStatus(id: string, s: string) { status[id] = { status: s, statusSince: Date.now() }; },
    clearStatus(id: string) { delete status[id]; },
    // One tick per second for `seconds` seconds; the clock moves first.
    async run(seconds: number) {
      for (let i = 0; i < seconds; i++) {
        await vi.advanceTimersByTimeAsync(900);
        dispatcher.tick(Date.now());
        await vi.advanceTimersByTimeAsync(100);
      }
    },
    statuses: (queue = 'pane') => q().panes[queue]!.tasks.map((t) => t.status),
    returned: (queue = 'pane') => q().panes[queue]!.tasks.map((t) => t.returned),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(100_000);
});
afterEach(() => vi.useRealTimers());

describe('workspace queues', () => {
  it('types a task into a quiet worker, presses Enter 80 ms later and completes it after busy then quiet for the grace', async () => {
    const h = harness([term('w')]);
    h.setStatus('w', 'idle');
    h.q().toggleWorker('pane', 'w');
    h.q().addMany('pane', 'first\nsecond');
    await h.run(3);
    expect(h.writes).toEqual([]);
    await h.run(1);
    expect(h.writes).toEqual([['pty-w', 'first'], ['pty-w', '\r']]);
    expect(h.statuses()).toEqual(['running', 'queued']);
    h.setStatus('w', 'thinking');
    await h.run(5);
    h.setStatus('w', 'idle');
    await h.run(3);
    expect(h.statuses()).toEqual(['running', 'queued']);
    await h.run(1);
    // Finished at the grace and fed the next task in the same tick.
    expect(h.statuses()).toEqual(['done', 'running']);
    expect(h.writes.slice(2)).toEqual([['pty-w', 'second'], ['pty-w', '\r']]);
  });

  it('completes a task 12 s after typing when the worker never goes busy; without auto-submit no Enter is pressed', async () => {
    const h = harness([term('w')]);
    h.setStatus('w', 'idle');
    h.q().setSubmitOnSend('ws', false);
    h.q().toggleWorker('pane', 'w');
    h.q().addTask('pane', 'task');
    await h.run(4);
    expect(h.writes).toEqual([['pty-w', 'task']]);
    await h.run(11);
    expect(h.statuses()).toEqual(['running']);
    await h.run(1);
    expect(h.statuses()).toEqual(['done']);
  });

  it('an awaiting worker is neither fed nor completed; paused queues and terminals without a session wait', async () => {
    const h = harness([term('w'), term('nosession', { ptyId: undefined })]);
    h.q().toggleWorker('pane', 'nosession');
    h.q().toggleWorker('pane', 'w');
    h.q().addTask('pane', 'a');
    h.setStatus('w', 'awaiting');
    await h.run(20);
    expect(h.writes).toEqual([]);
    h.q().setAutoDispatch('pane', false);
    h.setStatus('w', 'idle');
    await h.run(5);
    expect(h.writes).toEqual([]);
    expect(h.statuses()).toEqual(['queued']);
  });

  it('after a reload (no status record) waits the grace from when it first saw the session', async () => {
    const h = harness([term('w')]);
    h.q().toggleWorker('pane', 'w');
    h.q().addTask('pane', 'a');
    await h.run(4);
    expect(h.writes).toEqual([]);
    await h.run(1);
    expect(h.writes[0]).toEqual(['pty-w', 'a']);
    // A new session (the agent restarted) counts afresh.
    h.q().addTask('pane', 'b');
    h.q().complete('pane', 't1');
    h.ws.blocks.w = { ...h.ws.blocks.w!, ptyId: 'pty-new' };
    await h.run(4);
    expect(h.writes.filter(([, d]) => d === 'b')).toEqual([]);
    await h.run(1);
    expect(h.writes.filter(([, d]) => d === 'b')).toEqual([['pty-new', 'b']]);
  });

  it('a task sent back to the queue while running is not completed by its old worker but typed again', async () => {
    const h = harness([term('w')]);
    h.setStatus('w', 'idle');
    h.q().toggleWorker('pane', 'w');
    h.q().addTask('pane', 'a');
    await h.run(4);
    h.q().requeue('pane', 't1');
    await h.run(1);
    expect(h.statuses()).toEqual(['running']);
    expect(h.writes.filter(([, d]) => d === 'a')).toHaveLength(2);
  });

  // A worker that cannot work any more never drains the queue as "done".
  it.each([
    ['the text is refused', 'before', (h: ReturnType<typeof harness>) => h.failWrites(),
      'its terminal did not take the text (pty not found: pty-w)', 1],
    ['the session has ended', 'after', (h: ReturnType<typeof harness>) => h.endSession('pty-w'), SESSION_ENDED, 0],
  ] as const)('when %s, the task goes back to "queued" with the reason and the worker leaves the queue', async (_what, when, fault, reason, errors) => {
    const h = harness([term('w')]);
    h.setStatus('w', 'idle');
    h.q().toggleWorker('pane', 'w');
    h.q().addMany('pane', 'a\nb');
    if (when === 'before') fault(h);
    await h.run(4);
    if (when === 'after') {
      expect(h.statuses()).toEqual(['running', 'queued']);
      fault(h);
    }
    await h.run(16);
    expect(h.statuses()).toEqual(['queued', 'queued']);
    expect(h.returned()).toEqual([reason, undefined]);
    expect(h.q().panes.pane!.workers).toEqual([]);
    expect(h.errors).toHaveLength(errors);
    expect(h.writes.filter(([, d]) => d === 'b')).toEqual([]);
  });

  it('a fleet member whose session has ended gives its task back and leaves the fleet', async () => {
    const h = harness([term('w')]);
    h.setStatus('w', 'idle');
    h.q().toggleFleet('w');
    h.q().addFleetTask('fleet job');
    await h.run(4);
    expect(h.statuses(FLEET_QUEUE)).toEqual(['running']);
    h.endSession('pty-w');
    await h.run(1);
    expect(h.statuses(FLEET_QUEUE)).toEqual(['queued']);
    expect(h.returned(FLEET_QUEUE)).toEqual([SESSION_ENDED]);
    expect(h.q().fleet).toEqual([]);
    // A terminal that works for no queue is no longer listened to.
    await h.run(1);
    expect(h.listening()).toEqual([]);
  });

  it('prunes a closed task pane and a closed worker and forgets the worker', async () => {
    const h = harness([term('w')]);
    h.q().toggleWorker('pane', 'w');
    h.q().toggleWorker('ghost-pane', 'w');
    await h.run(1);
    expect(Object.keys(h.q().panes)).toEqual(['pane']);
    delete h.ws.blocks.w;
    await h.run(1);
    expect(h.q().panes.pane!.workers).toEqual([]);
    expect(h.dispatcher.tracking('w')).toBeUndefined();
  });
});

describe('the fleet', () => {
  it.each([
    ['most-idle', ['pty-b', 'pty-a']],
    ['fifo', ['pty-a', 'pty-b']],
  ] as const)('with a (enlisted first, idle 10 s) and b (idle 40 s) policy %s hands out tasks to %j', async (policy, order) => {
    const h = harness([term('a'), term('b')]);
    h.q().toggleFleet('a');
    h.q().toggleFleet('b');
    h.q().setFleetPolicy(policy);
    h.setStatus('b', 'idle');
    await h.run(30);
    h.setStatus('a', 'idle');
    await h.run(10);
    h.q().addFleetTask('job');
    h.q().addFleetTask('job2');
    await h.run(1);
    expect(h.writes.filter(([, d]) => d !== '\r').map(([id]) => id)).toEqual(order);
    expect(h.q().dispatchEvents.map((e) => e.taskId)).toEqual(['t1', 't2']);
  });

  it('a task requiring an agent no member runs waits and counts as unmatched', async () => {
    const h = harness([term('c', { agent: 'claude' })]);
    h.q().toggleFleet('c');
    h.setStatus('c', 'idle');
    h.q().addFleetTask('lint', { agent: 'codex' });
    h.q().addFleetTask('wsl only', { shell: 'wsl' });
    h.q().addFleetTask('claude ok', { agent: 'claude' });
    await h.run(5);
    expect(h.writes.filter(([, d]) => d !== '\r')).toEqual([['pty-c', 'claude ok']]);
    expect(unmatchedCount(h.q(), [h.ws])).toBe(2);
  });

  it('removing a member while it runs a fleet task puts the task back at once', async () => {
    const h = harness([term('m')]);
    h.setStatus('m', 'idle');
    h.q().toggleFleet('m');
    h.q().addFleetTask('job');
    await h.run(4);
    expect(h.statuses(FLEET_QUEUE)).toEqual(['running']);
    h.q().toggleFleet('m');
    expect(h.statuses(FLEET_QUEUE)).toEqual(['queued']);
  });

  it('a member that stops being a worker returns its workspace task before it takes fleet work', async () => {
    const h = harness([term('m')]);
    h.setStatus('m', 'idle');
    h.q().toggleWorker('pane', 'm');
    h.q().toggleFleet('m');
    h.q().addTask('pane', 'local');
    await h.run(4);
    expect(h.statuses()).toEqual(['running']);
    h.q().addFleetTask('global');
    await h.run(2);
    expect(h.statuses(FLEET_QUEUE)).toEqual(['queued']);
    h.q().toggleWorker('pane', 'm');
    expect(h.statuses()).toEqual(['queued']);
    await h.run(1);
    expect(h.statuses(FLEET_QUEUE)).toEqual(['running']);
    expect(h.statuses()).toEqual(['queued']);
  });
});
