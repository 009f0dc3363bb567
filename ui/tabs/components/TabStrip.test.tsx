// The tab strip in jsdom against real stores: save buttons by library
// state, renaming in place, the tab menu, the close prompt, the awaiting
// badge, and what the user is told when the library cannot be written.

import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createLibraryStore } from '../../library/model/library';
import { memoryStorage, type KeyValueStorage } from '../../base/model/storage';
import { leaves } from '../../workspace/model/layout';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { createTabActions } from '../model/tabActions';
import { TabStrip } from './TabStrip';
import { testProgram, WithProgram } from '../../test-support/testProgram';
import type { ProgramStores } from '../../state/stores';

let program: ProgramStores;

function setup(storage: KeyValueStorage = memoryStorage()) {
  let n = 0;
  const newId = () => `id${++n}`;
  const workspaces = createWorkspaceStore({ newId, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {} });
  const library = createLibraryStore({ newId, now: () => 0 }, { storage });
  // The program's own notifications, as its root wires the tab actions.
  const own = testProgram();
  const actions = createTabActions({
    workspaces, library, toast: (t) => void own.pushToast(t.message, t.kind), mayCloseWorkspaces: own.paneRegistry.mayCloseWorkspaces,
  });
  program = { ...own, workspaceStore: workspaces, libraryStore: library, tabActions: actions };
  render(
    <WithProgram program={program}>
      <TabStrip workspaces={workspaces} library={library} actions={actions} activeBlockId={null} onOpenLibrary={() => {}} onOpenBookmarks={() => {}} />
    </WithProgram>,
  );
  const tab = (name: string) => screen.getByText(name).closest<HTMLElement>('.zarn-tab')!;
  const addPane = () => act(() => void workspaces.getState().addRootBlock({ kind: 'terminal', title: 't', shell: 'bash' }));
  return { workspaces, library, tab, addPane, paneStatus: program.paneStatus };
}

const toastList = () => program.toasts.getState().toasts.map((t) => [t.kind, t.message]);
afterEach(cleanup);

describe('the save button', () => {
  it('shows while not saved, saves with a toast, and comes back in the awaiting colour after a split', () => {
    const { tab, addPane, workspaces } = setup();
    expect(within(tab('Default')).queryByTitle(/save/i)).toBeNull(); // no layout counts as saved
    addPane();
    fireEvent.click(within(tab('Default')).getByTitle('Not saved — click to save to library'));
    expect(toastList()).toEqual([['success', 'Saved workspace "Default"']]);
    expect(within(tab('Default')).queryByTitle(/save/i)).toBeNull();
    const ws = workspaces.getState().activeWorkspace();
    act(() => void workspaces.getState().splitBlock(leaves(ws.root)[0]!.nodeId, 'horizontal', { kind: 'web', title: 'w' }));
    expect(within(tab('Default')).getByTitle('Unsaved changes — click to save').className).toContain('is-changed');
  });

  it('a save the storage refuses shows an error, never "Saved workspace"; the entry stays in memory', () => {
    const full: KeyValueStorage = { getItem: () => null, removeItem: () => {}, setItem: () => { throw Object.assign(new Error('q'), { name: 'QuotaExceededError' }); } };
    const { tab, addPane, library } = setup(full);
    addPane();
    fireEvent.click(within(tab('Default')).getByTitle('Not saved — click to save to library'));
    expect(toastList()).toHaveLength(1);
    expect(toastList()[0]![0]).toBe('error');
    expect(toastList()[0]![1]).not.toContain('Saved workspace');
    expect(library.getState().saved.map((e) => e.name)).toEqual(['Default']);
  });
});

describe('renaming in place', () => {
  it.each([
    ['Enter renames to the trimmed text', '  Build  ', 'Enter', 'Build'],
    ['a blank name keeps the old one', '   ', 'Enter', 'Default'],
    ['Escape cancels', 'Other', 'Escape', 'Default'],
  ])('%s', (_what, text, keyName, expected) => {
    const { workspaces } = setup();
    fireEvent.doubleClick(screen.getByText('Default'));
    const field = screen.getByLabelText('Workspace name');
    fireEvent.change(field, { target: { value: text } });
    fireEvent.keyDown(field, { key: keyName });
    expect(workspaces.getState().workspaces[0]!.name).toBe(expected);
    expect(screen.queryByLabelText('Workspace name')).toBeNull();
  });

  it('leaving the field renames too', () => {
    const { workspaces } = setup();
    fireEvent.doubleClick(screen.getByText('Default'));
    fireEvent.change(screen.getByLabelText('Workspace name'), { target: { value: 'Left' } });
    fireEvent.blur(screen.getByLabelText('Workspace name'));
    expect(workspaces.getState().workspaces[0]!.name).toBe('Left');
  });
});

describe('closing', () => {
  it('the only tab cannot be closed: no "×", menu entries inactive', () => {
    const { tab } = setup();
    expect(within(tab('Default')).queryByTitle('Close workspace')).toBeNull();
    fireEvent.contextMenu(tab('Default'), { clientX: 20, clientY: 20 });
    const menu = screen.getByRole('menu', { name: 'Tab' });
    expect(within(menu).getAllByRole('menuitem').map((b) => [b.textContent, (b as HTMLButtonElement).disabled]))
      .toEqual([['Rename', false], ['Close tab', true], ['Close other tabs', true]]);
  });

  it('closing a tab with unsaved work asks; "Save & Close" saves under the typed name and closes', () => {
    const { tab, addPane, workspaces, library } = setup();
    addPane();
    fireEvent.click(screen.getByTitle('New workspace'));
    fireEvent.click(within(tab('Default')).getByTitle('Close workspace'));
    const prompt = screen.getByRole('dialog', { name: 'Close workspace' });
    expect(within(prompt).getByText('Save this workspace to your library before closing? It has 1 pane.')).toBeTruthy();
    fireEvent.change(within(prompt).getByPlaceholderText('Workspace name'), { target: { value: '  ' } });
    expect((within(prompt).getByText('Save & Close') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(within(prompt).getByPlaceholderText('Workspace name'), { target: { value: 'Kept' } });
    fireEvent.keyDown(within(prompt).getByPlaceholderText('Workspace name'), { key: 'Enter' });
    expect(workspaces.getState().workspaces.map((w) => w.name)).toEqual(['Workspace 2']);
    expect(library.getState().saved.map((e) => e.name)).toEqual(['Kept']);
    expect(toastList()).toEqual([['info', 'Saved & closed "Kept"']]);
  });

  it('"Close other tabs" with unsaved others asks in the plural and "Don\'t Save" closes them', () => {
    const { tab, addPane, workspaces } = setup();
    for (let i = 0; i < 2; i += 1) {
      fireEvent.click(screen.getByTitle('New workspace'));
      addPane();
    }
    fireEvent.contextMenu(tab('Default'), { clientX: 5, clientY: 5 });
    fireEvent.click(screen.getByText('Close other tabs'));
    expect(screen.getByText('2 other workspaces have unsaved changes. Save them to your library before closing?')).toBeTruthy();
    fireEvent.click(screen.getByText("Don't Save"));
    expect(workspaces.getState().workspaces.map((w) => w.name)).toEqual(['Default']);
  });
});

describe('the awaiting badge', () => {
  it('counts the tab\'s panes that wait for input', () => {
    const { tab, addPane, workspaces, paneStatus } = setup();
    addPane();
    addPane();
    const ids = Object.keys(workspaces.getState().activeWorkspace().blocks);
    expect(tab('Default').querySelector('.zarn-awaiting-badge')).toBeNull();
    act(() => { for (const id of ids) paneStatus.getState().setStatus(id, { status: 'awaiting' }); });
    expect(within(tab('Default')).getByTitle('2 panes awaiting input').textContent).toBe('2');
    act(() => paneStatus.getState().setStatus(ids[0]!, { status: 'thinking' }));
    expect(within(tab('Default')).getByTitle('1 pane awaiting input')).toBeTruthy();
  });
});
