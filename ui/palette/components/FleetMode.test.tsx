import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { testProgram, WithProgram } from '../../test-support/testProgram';
import type { ProgramStores } from '../../state/stores';
import { localShells } from '../../workspace/model/localShells';
import { FleetMode } from './FleetMode';

afterEach(() => {
  cleanup();
  localShells.getState().set({ distros: [] });
});

let program: ProgramStores;
const toastTexts = () => program.toasts.getState().toasts.map((t) => t.message);

function open(members = 2) {
  const addFleetTask = vi.fn();
  const back = vi.fn();
  const close = vi.fn();
  program = testProgram();
  render(<WithProgram program={program}><FleetMode members={members} addFleetTask={addFleetTask} back={back} close={close} /></WithProgram>);
  return { addFleetTask, back, close, field: screen.getByLabelText('Task for the fleet') };
}

describe('fleet mode', () => {
  it.each([
    [[], 'task for the fleet…  (prefix @claude to require a capability)'],
    [['Ubuntu'], 'task for the fleet…  (prefix @claude / #wsl to require a capability)'],
  ])('with WSL distributions %j the placeholder reads %j', (distros, placeholder) => {
    localShells.getState().set({ distros });
    expect(open().field.getAttribute('placeholder')).toBe(placeholder);
  });

  it('queues "@codex fix lint" as one task requiring codex', () => {
    const p = open();
    fireEvent.change(p.field, { target: { value: '@codex fix lint' } });
    fireEvent.keyDown(p.field, { key: 'Enter' });
    expect(p.addFleetTask.mock.calls).toEqual([['fix lint', { agent: 'codex' }]]);
    expect(toastTexts()).toEqual(['Queued to fleet']);
    expect(p.close).toHaveBeenCalled();
  });

  it('queues one task per line, keeps Shift+Enter for a new line, and goes back on Escape', () => {
    const p = open(0);
    expect(screen.getByText(/no members yet — enlist a terminal via its ⛓ picker/)).toBeTruthy();
    fireEvent.change(p.field, { target: { value: 'one\n\n two ' } });
    fireEvent.keyDown(p.field, { key: 'Enter', shiftKey: true });
    expect(p.addFleetTask).not.toHaveBeenCalled();
    fireEvent.keyDown(p.field, { key: 'Enter' });
    expect(p.addFleetTask.mock.calls).toEqual([['one', undefined], ['two', undefined]]);
    expect(toastTexts()).toEqual(['Queued 2 tasks to fleet']);
    fireEvent.keyDown(p.field, { key: 'Escape' });
    expect(p.back).toHaveBeenCalled();
  });
});
