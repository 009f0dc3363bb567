// The queue operations, the requirement prefix and what a reload does to
// stored queues.

import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { parseFilterPrefix } from './filterPrefix';
import { FLEET_QUEUE } from './task';
import { createTaskQueueStore } from './taskQueueStore';

function makeStore(stored?: unknown) {
  let n = 0;
  let clock = 1000;
  const storage = memoryStorage(stored === undefined ? {} : { 'zarn-task-queue': JSON.stringify(stored) });
  const { store } = createTaskQueueStore({ newId: () => `t${++n}`, now: () => clock }, { storage });
  return { store, s: () => store.getState(), storage, advance: (ms: number) => { clock += ms; } };
}

const texts = (tasks: { text: string }[]) => tasks.map((t) => t.text);

describe('task queue operations', () => {
  it('adds trimmed tasks, ignores blanks and splits pasted lines in order one millisecond apart', () => {
    const { s } = makeStore();
    s().addTask('q', '  fix the tests  ');
    s().addTask('q', '   ');
    s().addMany('q', 'one\r\n\n  two \nthree');
    const tasks = s().panes.q!.tasks;
    expect(texts(tasks)).toEqual(['fix the tests', 'one', 'two', 'three']);
    expect(tasks.map((t) => t.createdAt)).toEqual([1000, 1000, 1001, 1002]);
    expect(s().panes.q!.autoDispatch).toBe(true);
  });

  it('moves a task up and down, but not past the ends', () => {
    const { s } = makeStore();
    s().addMany('q', 'a\nb\nc');
    s().moveTask('q', 't1', -1);
    s().moveTask('q', 't3', 1);
    expect(texts(s().panes.q!.tasks)).toEqual(['a', 'b', 'c']);
    s().moveTask('q', 't3', -1);
    expect(texts(s().panes.q!.tasks)).toEqual(['a', 'c', 'b']);
  });

  it('claims in list order, completes, clears finished tasks and requeues', () => {
    const { s, advance } = makeStore();
    s().addMany('q', 'a\nb\nc');
    advance(50);
    expect(s().claimNext('q', 'w')).toMatchObject({ id: 't1', status: 'running', claimedBy: 'w', startedAt: 1050 });
    s().complete('q', 't1');
    s().claimNext('q', 'w');
    s().fail('q', 't2');
    s().requeue('q', 't2');
    expect(s().panes.q!.tasks[1]).toEqual({ id: 't2', text: 'b', status: 'queued', createdAt: 1001 });
    s().clearDone('q');
    expect(texts(s().panes.q!.tasks)).toEqual(['b', 'c']);
    expect(s().claimNext('empty', 'w')).toBeUndefined();
  });

  it('keeps the grace time at 500 ms or more', () => {
    const { s } = makeStore();
    s().setGrace('ws', 200);
    s().setSubmitOnSend('ws', false);
    expect(s().settings.ws).toEqual({ graceMs: 500, submitOnSend: false });
  });

  it.each([
    ['unticked from its queue', (st: ReturnType<typeof makeStore>['s']) => st().toggleWorker('q', 'w')],
    ['its terminal closed', (st: ReturnType<typeof makeStore>['s']) => st().prune(['q'], ['other'])],
  ])('a worker %s returns its running task to the queue', (_what, leave) => {
    const { s } = makeStore();
    s().toggleWorker('q', 'w');
    s().toggleWorker('q', 'other');
    s().addMany('q', 'a\nb');
    s().claimNext('q', 'w');
    s().claimNext('q', 'other');
    leave(s);
    expect(s().panes.q!.workers).toEqual(['other']);
    expect(s().panes.q!.tasks.map((t) => [t.status, t.claimedBy])).toEqual([['queued', undefined], ['running', 'other']]);
  });

  it('a fleet member that leaves returns its fleet task; a pruned fleet keeps its queue', () => {
    const { s } = makeStore();
    s().toggleFleet('m');
    s().addFleetTask('x', {});
    s().addFleetTask('y', { agent: 'claude' });
    expect(s().panes[FLEET_QUEUE]!.tasks.map((t) => t.filter)).toEqual([undefined, { agent: 'claude' }]);
    expect(s().claimNextMatching('m', { agent: 'codex' })?.text).toBe('x');
    expect(s().claimNextMatching('m', { agent: 'codex' })).toBeUndefined();
    s().toggleFleet('m');
    expect(s().panes[FLEET_QUEUE]!.tasks[0]!.status).toBe('queued');
    s().toggleFleet('m');
    s().toggleWorker('gone-pane', 'm');
    s().prune([], []);
    expect(Object.keys(s().panes)).toEqual([FLEET_QUEUE]);
    expect(s().fleet).toEqual([]);
  });

  it('keeps the last 32 dispatches in memory only', () => {
    const { s, storage } = makeStore();
    for (let i = 0; i < 40; i++) s().recordDispatch({ workerId: 'w', taskId: `t${i}`, at: i });
    s().addTask('q', 'persist me');
    expect(s().dispatchEvents.map((e) => e.taskId).slice(0, 2)).toEqual(['t8', 't9']);
    expect(s().dispatchEvents).toHaveLength(32);
    expect(JSON.parse(storage.getItem('zarn-task-queue')!).state).not.toHaveProperty('dispatchEvents');
  });
});

describe('stored queues', () => {
  const running = { id: 'a', text: 'x', status: 'running', createdAt: 1, claimedBy: 'w', startedAt: 2 };
  it.each([
    ['current version: running tasks run again', 3, { panes: { q: { tasks: [running], workers: ['w'], autoDispatch: false } } },
      { q: { tasks: [{ id: 'a', text: 'x', status: 'queued', createdAt: 1 }], workers: ['w'], autoDispatch: false } }, 'most-idle'],
    ['version 2 gets the fleet members', 2, { panes: {}, fleetPolicy: 'fifo' }, {}, 'fifo'],
    ['version 1 starts empty', 1, { panes: { q: { tasks: [running], workers: [], autoDispatch: true } } }, {}, 'most-idle'],
  ])('%s', (_what, version, state, panes, policy) => {
    const { s, storage } = makeStore({ state, version });
    expect(s().panes).toEqual(panes);
    expect(s().fleet).toEqual([]);
    expect(s().fleetPolicy).toBe(policy);
    expect(s().fleetDispatch).toBe(true);
    expect(JSON.parse(storage.getItem('zarn-task-queue')!).version).toBe(3);
  });
});

describe('a damaged stored queue', () => {
  const task = { id: 'a', text: 'x', status: 'queued', createdAt: 1 };
  it.each([
    // [what, stored state (version 3), expected members (subset)]
    ['a fleet that is not a list', { fleet: 'b1' }, { fleet: [] }],
    ['fleet members that are not ids', { fleet: ['b1', 7, null] }, { fleet: ['b1'] }],
    ['policy and dispatch of the wrong type', { fleetPolicy: 3, fleetDispatch: 'yes' }, { fleetPolicy: 'most-idle', fleetDispatch: true }],
    ['panes that are not a record', { panes: [task] }, { panes: {} }],
    ['a queue that is not a record is dropped', { panes: { q: 5, r: { tasks: [task], workers: [], autoDispatch: false } } },
      { panes: { r: { tasks: [task], workers: [], autoDispatch: false } } }],
    ['a queue without tasks, workers or its switch', { panes: { q: { tasks: 'x', workers: { w: 1 } } } },
      { panes: { q: { tasks: [], workers: [], autoDispatch: true } } }],
    ['tasks without id, text or a known status are dropped', {
      panes: { q: { tasks: [null, { ...task, id: 3 }, { ...task, text: null }, { ...task, status: 'paused' }, task], workers: ['w', 2], autoDispatch: true } },
    }, { panes: { q: { tasks: [task], workers: ['w'], autoDispatch: true } } }],
    ['a task member of the wrong type is left out', {
      panes: { q: { tasks: [{ ...task, createdAt: 'now', finishedAt: 'x', filter: { shell: 'fish', agent: 5 }, returned: 4 }], workers: [], autoDispatch: true } },
    }, { panes: { q: { tasks: [{ id: 'a', text: 'x', status: 'queued', createdAt: 0 }] } } }],
    ['settings of the wrong shape', { settings: { ws: { graceMs: 'x', submitOnSend: 1 }, other: 4, low: { graceMs: 10, submitOnSend: false } } },
      { settings: { ws: { graceMs: 3500, submitOnSend: true }, low: { graceMs: 500, submitOnSend: false } } }],
  ])('%s', (_what, state, expected) => {
    const { s, storage } = makeStore({ state, version: 3 });
    expect(s()).toMatchObject(expected);
    expect(JSON.parse(storage.getItem('zarn-task-queue')!).state).toMatchObject(expected);
  });

  it('a repaired queue works: the fleet takes members and tasks are claimed', () => {
    const { s } = makeStore({ state: { fleet: { b: 1 }, panes: { q: { tasks: [{ id: 'a', text: 'x', status: 'queued' }], workers: 'w' } } }, version: 3 });
    s().toggleFleet('b1');
    expect(s().fleet).toEqual(['b1']);
    expect(s().claimNext('q', 'w')).toMatchObject({ id: 'a', status: 'running' });
  });
});

describe('the requirement prefix of a fleet text', () => {
  it.each([
    ['@claude #wsl fix the tests', { agent: 'claude', shell: 'wsl' }, ['fix the tests']],
    ['@nobody fix', undefined, ['@nobody fix']],
    ['#pwsh', undefined, ['#pwsh']],
    ['@CLAUDE x', { agent: 'claude' }, ['x']],
    ['@none x', undefined, ['@none x']],
    ['#cmd @codex #bogus rest', { agent: 'codex', shell: 'cmd' }, ['#bogus rest']],
    ['@codex\nfirst\n\n  second  ', { agent: 'codex' }, ['first', 'second']],
    ['fix @claude later', undefined, ['fix @claude later']],
  ])('%j', (text, filter, lines) => {
    expect(parseFilterPrefix(text)).toEqual(filter ? { filter, lines } : { lines });
  });
});
