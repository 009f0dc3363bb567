// The task panes in jsdom against real stores: queueing from the input,
// enlisting a terminal from its pane menu, the row buttons, and the fleet
// composer with its requirement chips.

import { act, cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { leaf, split, workspaceHarness } from '../../test-support/workspaceHarness';
import { registerPaneBody } from '../../workspace/components/paneSlots';
import type { Block } from '../../workspace/model/types';
import { queueMembership } from '../model/membership';
import { FLEET_QUEUE } from '../model/task';
import { localShells } from '../../workspace/model/localShells';
import { createTaskQueueStore } from '../model/taskQueueStore';
import { tasksPaneFor } from './TasksPane';

const term = (id: string, extra: Partial<Block> = {}): Block => ({ id, kind: 'terminal', title: id, shell: 'bash', ...extra });
let fake: FakeNative;
let n = 0;

function setup(blocks: Record<string, Block>) {
  const { store } = createTaskQueueStore({ newId: () => `t${++n}`, now: () => 5 }, { storage: null });
  registerPaneBody('tasks', tasksPaneFor(store));
  const ids = Object.keys(blocks);
  const h = workspaceHarness(split('horizontal', ids.map((id) => leaf(id))), blocks, { env: { membership: queueMembership(store) } });
  return { h, q: () => store.getState() };
}

const input = (pane: HTMLElement) => within(pane).getByRole('textbox');
const type = (pane: HTMLElement, text: string, shift = false) => {
  fireEvent.change(input(pane), { target: { value: text } });
  fireEvent.keyDown(input(pane), { key: 'Enter', shiftKey: shift });
};
const rows = (pane: HTMLElement) => [...pane.querySelectorAll('[data-task-id]')].map((r) => [r.textContent?.replace(/[▲▼↺×]/g, ''), r.getAttribute('data-status')]);

beforeEach(() => { fake = createFakeNative(); });
afterEach(() => {
  localShells.getState().set({ distros: [], pwsh: false });
  cleanup();
  fake.uninstall();
});

describe('the workspace queue', () => {
  it('queues typed lines, shows the counts and the empty hint, and clears finished tasks', () => {
    const { h, q } = setup({ p: { id: 'p', kind: 'tasks', title: 'tasks' } });
    const pane = h.pane('p')!;
    expect(within(pane).getByText(/Queue up work below/)).toBeTruthy();
    expect(within(pane).getByRole('button', { name: 'QUEUE' })).toHaveProperty('disabled', true);
    type(pane, 'one\ntwo');
    type(pane, 'three', true);
    expect(input(pane)).toHaveProperty('value', 'three');
    fireEvent.click(within(pane).getByRole('button', { name: 'QUEUE' }));
    expect(input(pane)).toHaveProperty('value', '');
    expect(rows(pane)).toEqual([['one', 'queued'], ['two', 'queued'], ['three', 'queued']]);
    expect(within(pane).getByText('3 queued · 0 running · 0 done')).toBeTruthy();
    act(() => {
      q().claimNext('p', 'w');
      q().complete('p', 't1');
    });
    fireEvent.click(within(pane).getByRole('button', { name: 'CLEAR 1 FINISHED' }));
    expect(rows(pane)).toEqual([['two', 'queued'], ['three', 'queued']]);
  });

  it('edits a task in place, moves it, and sends a running one back to the queue', () => {
    const { h, q } = setup({ p: { id: 'p', kind: 'tasks', title: 'tasks' } });
    const pane = h.pane('p')!;
    type(pane, 'a\nb');
    fireEvent.doubleClick(within(pane).getByText('a'));
    const edit = within(pane).getByRole('textbox', { name: 'Edit task' });
    fireEvent.change(edit, { target: { value: '  a2 ' } });
    fireEvent.keyDown(edit, { key: 'Enter' });
    fireEvent.doubleClick(within(pane).getByText('b'));
    fireEvent.change(within(pane).getByRole('textbox', { name: 'Edit task' }), { target: { value: '' } });
    fireEvent.blur(within(pane).getByRole('textbox', { name: 'Edit task' }));
    expect(rows(pane)).toEqual([['a2', 'queued'], ['b', 'queued']]);
    fireEvent.click(within(pane).getAllByTitle('Move down')[0]!);
    expect(rows(pane)).toEqual([['b', 'queued'], ['a2', 'queued']]);
    act(() => void q().claimNext('p', 'w'));
    fireEvent.click(within(pane).getByTitle('Send back to the queue'));
    expect(rows(pane)[0]).toEqual(['b', 'queued']);
  });

  it('a terminal enlisted from its pane menu pulls from the queue; "×" on its chip stops it', () => {
    const { h, q } = setup({ t: term('t', { title: 'build' }), p: { id: 'p', kind: 'tasks', title: 'tasks' } });
    const pane = h.pane('p')!;
    expect(within(pane).getByText(/no workers/)).toBeTruthy();
    fireEvent.click(within(h.pane('t')!).getByTitle('More… (bookmark, swap, enlist, color, magnify)'));
    fireEvent.click(screen.getByText('⛓ Enlist as task worker'));
    fireEvent.click(within(screen.getByRole('menu', { name: 'Pull from' })).getByText('tasks #1'));
    expect(q().panes.p!.workers).toEqual(['t']);
    expect(within(h.pane('t')!).getByTitle('Enlisted worker (task queue) — click to manage')).toBeTruthy();
    fireEvent.click(within(pane).getByTitle('Stop this pane pulling from the queue'));
    expect(q().panes.p!.workers).toEqual([]);
  });
});

describe('the fleet pane', () => {
  it('dispatches prefixed lines with the chips overriding, counts unmatched tasks and lists members', () => {
    const { h, q } = setup({ t: term('t', { agent: 'claude' }), f: { id: 'f', kind: 'tasks', title: 'fleet', fleet: true } });
    const pane = h.pane('f')!;
    expect(within(pane).getByText(/No members/)).toBeTruthy();
    // Without WSL or pwsh (Linux) no shell is offered to require; cmd never is.
    expect(within(pane).queryAllByRole('button', { name: /^#/ })).toEqual([]);
    act(() => localShells.getState().set({ distros: ['Ubuntu'], pwsh: true }));
    expect(within(pane).getAllByRole('button', { name: /^#/ }).map((b) => b.textContent)).toEqual(['#wsl', '#pwsh']);
    fireEvent.click(within(pane).getByRole('button', { name: '#wsl' }));
    type(pane, '@codex fix lint\nrun tests');
    expect(q().panes[FLEET_QUEUE]!.tasks.map((t) => [t.text, t.filter])).toEqual([
      ['fix lint', { agent: 'codex', shell: 'wsl' }], ['run tests', { agent: 'codex', shell: 'wsl' }],
    ]);
    fireEvent.click(within(pane).getByRole('button', { name: 'Any' }));
    type(pane, 'anything');
    act(() => q().toggleFleet('t'));
    expect(within(pane).getByText('2 queued · no matching member (loosen the requirement or enlist a matching terminal)')).toBeTruthy();
    expect(pane.querySelector('[data-member-id="t"]')?.textContent).toContain('Claude Code');
    fireEvent.click(within(pane).getByRole('button', { name: 'FIFO' }));
    fireEvent.click(within(pane).getByTitle('Fleet dispatch ON — free members pull the next matching task'));
    expect([q().fleetPolicy, q().fleetDispatch]).toEqual(['fifo', false]);
    fireEvent.click(within(pane).getByTitle('Remove from the fleet'));
    expect(q().fleet).toEqual([]);
  });
});
