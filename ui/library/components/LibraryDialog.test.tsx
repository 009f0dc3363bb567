// The library dialog in jsdom: saving the active workspace (Save versus
// Overwrite), the colour, the list with its ages, opening an entry as a new
// workspace with new ids, and deleting one.

import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { testProgram, WithProgram } from '../../test-support/testProgram';
import { leaves } from '../../workspace/model/layout';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { createLibraryStore } from '../model/library';
import { LibraryDialog } from './LibraryDialog';

function setup() {
  let n = 0;
  const newId = () => `id${++n}`;
  const workspaces = createWorkspaceStore({ newId, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} });
  workspaces.getState().renameWorkspace(workspaces.getState().workspaces[0]!.id, 'Work');
  workspaces.getState().addRootBlock({ kind: 'terminal', title: 'a', shell: 'bash' });
  workspaces.getState().addRootBlock({ kind: 'web', title: 'docs', url: 'https://x.org' });
  let t = 10_000_000;
  const library = createLibraryStore({ newId, now: () => t }, { storage: memoryStorage() });
  library.getState().openLibrary();
  const program = testProgram();
  render(
    <WithProgram program={program}>
      <LibraryDialog library={library} workspaces={workspaces} now={() => t + 3 * 3_600_000} />
    </WithProgram>,
  );
  return { workspaces, library, toasts: program.toasts, setNow: (v: number) => { t = v; } };
}

afterEach(cleanup);

describe('the library dialog', () => {
  it('saves the active workspace, then offers to overwrite an entry of the same name', () => {
    const { library, toasts } = setup();
    expect(screen.getByText('SAVE CURRENT · 2 panes')).toBeTruthy();
    expect(screen.getByText('No saved workspaces yet. Save the current one above.')).toBeTruthy();
    fireEvent.click(screen.getByText('Save'));
    expect(library.getState().saved).toMatchObject([{ name: 'Work', paneCount: 2 }]);
    expect(toasts.getState().toasts.map((x) => x.message)).toEqual(['Saved workspace "Work"']);
    expect(screen.getByText('Overwrite')).toBeTruthy();
    expect(screen.getByText('A saved workspace named “Work” will be replaced.')).toBeTruthy();
    expect(screen.getByText('SAVED (1)')).toBeTruthy();
    expect(screen.getByText('2 panes · 3h ago')).toBeTruthy();
  });

  it('a colour applies to the workspace at once and a second click clears it', () => {
    const { workspaces } = setup();
    fireEvent.click(screen.getByTitle('Teal'));
    expect(workspaces.getState().activeWorkspace().color).toBe('#7dcfff');
    fireEvent.click(screen.getByTitle('Teal'));
    expect(workspaces.getState().activeWorkspace().color).toBeUndefined();
  });

  it('opening an entry makes a new workspace with new ids and its colour, and closes the dialog', () => {
    const { workspaces, library } = setup();
    fireEvent.click(screen.getByTitle('Pink'));
    fireEvent.click(screen.getByText('Save'));
    const original = workspaces.getState().activeWorkspace();
    fireEvent.click(screen.getByText('OPEN'));
    const opened = workspaces.getState().activeWorkspace();
    expect(opened.id).not.toBe(original.id);
    expect(opened).toMatchObject({ name: 'Work', color: '#ff79c6' });
    expect(Object.keys(opened.blocks).some((id) => id in original.blocks)).toBe(false);
    expect(leaves(opened.root).map((l) => opened.blocks[l.blockId]!.title)).toEqual(['a', 'docs']);
    expect(library.getState().libraryOpen).toBe(false);
  });

  it('deletes an entry and closes on Escape', () => {
    const { library } = setup();
    fireEvent.click(screen.getByText('Save'));
    fireEvent.click(within(document.querySelector<HTMLElement>('.zarn-library-row')!).getByTitle('Delete saved workspace'));
    expect(library.getState().saved).toEqual([]);
    act(() => { fireEvent.keyDown(window, { key: 'Escape' }); });
    expect(library.getState().libraryOpen).toBe(false);
  });
});
