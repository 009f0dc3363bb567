// The tab strip's decisions against real stores: the name "+" gives, the
// save button's toast, closing one tab and closing all the others (at once
// with a toast, or through the prompt), and what a refused write does.

import { describe, expect, it } from 'vitest';
import { createLibraryStore, libraryStateOf } from '../../library/model/library';
import { leaves } from '../../workspace/model/layout';
import { memoryStorage, type KeyValueStorage } from '../../base/model/storage';
import { createWorkspaceStore } from '../../workspace/model/workspaceStore';
import { createPaneRegistry } from '../../workspace/model/paneRegistry';
import type { Workspace } from '../../workspace/model/types';
import { createTabActions } from './tabActions';
import { bulkPromptText, nextWorkspaceName, singlePromptText, type ToastText } from './tabs';

function setup(storage: KeyValueStorage = memoryStorage()) {
  let n = 0;
  const newId = () => `id${++n}`;
  const workspaces = createWorkspaceStore({
    newId, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {},
  });
  const library = createLibraryStore({ newId, now: () => 0 }, { storage });
  const toasts: ToastText[] = [];
  const panes = createPaneRegistry();
  const actions = createTabActions({ workspaces, library, toast: (t) => toasts.push(t), mayCloseWorkspaces: panes.mayCloseWorkspaces });
  // Adds a workspace named `name` with `panes` terminals; returns its id.
  const add = (name: string, panes = 1) => {
    const id = workspaces.getState().createWorkspace(name);
    for (let i = 0; i < panes; i += 1) workspaces.getState().addRootBlock({ kind: 'terminal', title: `${name}-${i}`, shell: 'bash' });
    return id;
  };
  const names = () => workspaces.getState().workspaces.map((w) => w.name);
  const ws = (id: string) => workspaces.getState().workspaces.find((w) => w.id === id) as Workspace;
  return { workspaces, library, panes, actions, toasts, add, names, ws };
}

const fullStorage = (): KeyValueStorage => ({
  getItem: () => null,
  setItem: () => { throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' }); },
  removeItem: () => {},
});

describe('"+" naming', () => {
  it.each([
    [['Default'], 'Workspace 2'],
    [['Default', 'Workspace 3'], 'Workspace 4'],
    [['Workspace 2', 'Workspace 3', 'Workspace 4'], 'Workspace 5'],
    [['Workspace 3', 'x'], 'Workspace 4'],
    [[], 'Workspace 1'],
  ])('%j → %s', (existing, expected) => {
    expect(nextWorkspaceName(existing.map((name) => ({ name })))).toBe(expected);
  });

  it('creates and activates the workspace', () => {
    const { actions, workspaces, names } = setup();
    const id = actions.newWorkspace();
    expect(names()).toEqual(['Default', 'Workspace 2']);
    expect(workspaces.getState().activeWorkspaceId).toBe(id);
  });
});

describe('saving a tab', () => {
  it('saves under the name and tells so; a split afterwards makes the tab "changed"', () => {
    const { actions, add, library, toasts, workspaces, ws } = setup();
    const id = add('Work', 2);
    actions.save(id);
    expect(toasts).toEqual([{ message: 'Saved workspace "Work"', kind: 'success' }]);
    expect(library.getState().saved).toMatchObject([{ name: 'Work', paneCount: 2 }]);
    expect(libraryStateOf(ws(id), library.getState().saved)).toBe('saved');
    workspaces.getState().splitBlock(leaves(ws(id).root)[0]!.nodeId, 'vertical', { kind: 'terminal', title: 'more' });
    expect(libraryStateOf(ws(id), library.getState().saved)).toBe('changed');
  });

  it('a save the storage refuses is an error, never "Saved workspace"', () => {
    const { actions, add, toasts } = setup(fullStorage());
    actions.save(add('Work'));
    expect(toasts).toHaveLength(1);
    expect(toasts[0]).toMatchObject({ kind: 'error' });
    expect(toasts[0]!.message).toMatch(/^Couldn't save workspace "Work": storage is full/);
  });
});

describe('closing one tab', () => {
  it.each([
    ['no layout: closed at once', 0, false, false],
    ['saved in the library: closed at once', 1, true, false],
    ['unsaved work: asks first', 1, false, true],
  ])('%s', (_what, panes, saveFirst, prompts) => {
    const { actions, add, names } = setup();
    const id = add('Work', panes);
    if (saveFirst) actions.save(id);
    expect(actions.requestClose(id).prompt).toBe(prompts);
    expect(names().includes('Work')).toBe(prompts);
  });

  it('"Save & Close" saves under the trimmed name, tells so and closes', () => {
    const { actions, add, library, toasts, names } = setup();
    const id = add('Work', 2);
    actions.saveAndClose(id, '  Kept  ');
    expect(library.getState().saved.map((e) => e.name)).toEqual(['Kept']);
    expect(toasts).toEqual([{ message: 'Saved & closed "Kept"', kind: 'info' }]);
    expect(names()).toEqual(['Default']);
  });

  it('"Save & Close" that cannot store keeps the workspace open', () => {
    const { actions, add, toasts, names } = setup(fullStorage());
    const id = add('Work', 2);
    actions.saveAndClose(id, 'Work');
    expect(names()).toContain('Work');
    expect(toasts.map((t) => t.kind)).toEqual(['error']);
  });

  it.each([[1, 'It has 1 pane.'], [3, 'It has 3 panes.']])('prompt text for %d panes', (n, tail) => {
    expect(singlePromptText(n)).toBe(`Save this workspace to your library before closing? ${tail}`);
  });
});

describe('closing the other tabs', () => {
  it.each([
    [1, 'Closed 1 other workspace'],
    [3, 'Closed 3 other workspaces'],
  ])('%d saved others close without a prompt: "%s"', (others, message) => {
    const { actions, add, names, toasts, workspaces } = setup();
    const keep = add('Keep', 1);
    workspaces.getState().deleteWorkspace(workspaces.getState().workspaces[0]!.id); // the blank "Default"
    for (let i = 0; i < others; i += 1) actions.save(add(`Other ${i}`, 1));
    toasts.length = 0;
    expect(actions.requestCloseOthers(keep)).toEqual({ prompt: false });
    expect(names()).toEqual(['Keep']);
    expect(workspaces.getState().activeWorkspaceId).toBe(keep);
    expect(toasts).toEqual([{ message, kind: 'info' }]);
  });

  it('with only one workspace nothing happens', () => {
    const { actions, workspaces, toasts } = setup();
    expect(actions.requestCloseOthers(workspaces.getState().workspaces[0]!.id)).toEqual({ prompt: false });
    expect(toasts).toEqual([]);
  });

  it('unsaved others ask first, counting only those with unsaved work', () => {
    const { actions, add } = setup();
    const keep = add('Keep');
    actions.save(add('Saved'));
    add('Dirty 1');
    add('Dirty 2');
    expect(actions.requestCloseOthers(keep)).toEqual({ prompt: true, unsaved: 2 });
  });

  it('"Save All & Close" saves every other workspace with a layout and closes them all', () => {
    const { actions, add, library, names, workspaces } = setup();
    const keep = add('Keep');
    add('A');
    add('B', 2);
    actions.saveAllAndClose(keep);
    expect(names()).toEqual(['Keep']);
    expect(workspaces.getState().activeWorkspaceId).toBe(keep);
    expect(library.getState().saved.map((e) => e.name).sort()).toEqual(['A', 'B']);
  });

  it('"Don\'t Save" closes the others and stores nothing', () => {
    const { actions, add, library, names } = setup();
    const keep = add('Keep');
    add('A');
    actions.closeOthersWithoutSaving(keep);
    expect(names()).toEqual(['Keep']);
    expect(library.getState().saved).toEqual([]);
  });

  it('"Save All & Close" that cannot store keeps those workspaces open', () => {
    const { actions, add, names, toasts } = setup(fullStorage());
    const keep = add('Keep');
    add('A');
    actions.saveAllAndClose(keep);
    // The blank "Default" had nothing to save and is gone; "A" stays.
    expect(names()).toEqual(['Keep', 'A']);
    expect(toasts.map((t) => t.kind)).toEqual(['error']);
  });

  it.each([
    [1, '1 other workspace has unsaved changes. Save it to your library before closing?'],
    [3, '3 other workspaces have unsaved changes. Save them to your library before closing?'],
  ])('prompt text for %d', (n, text) => {
    expect(bulkPromptText(n)).toBe(text);
  });
});

// A code pane with unsaved edits stands for the workspace it is in: every
// route that closes that workspace asks first, once, and a "no" closes
// nothing and saves nothing.
describe('closing workspaces with unsaved edits in a pane', () => {
  type Setup = ReturnType<typeof setup>;
  type Step = (t: Setup, dirty: string, keep: string) => void;
  const saved: Step = (t, dirty) => t.actions.save(dirty);
  const asIs: Step = () => {};
  const routes: [string, Step, Step][] = [
    ['the tab\'s × on a workspace saved in the library', saved, (t, dirty) => void t.actions.requestClose(dirty)],
    ['"Save & Close"', asIs, (t, dirty) => t.actions.saveAndClose(dirty, 'Dirty')],
    ['"Close without saving"', asIs, (t, dirty) => t.actions.closeWithoutSaving(dirty)],
    ['"Close others" when the others are saved', saved, (t, _dirty, keep) => void t.actions.requestCloseOthers(keep)],
    ['"Save All & Close"', asIs, (t, _dirty, keep) => t.actions.saveAllAndClose(keep)],
    ['"Don\'t Save" of close others', asIs, (t, _dirty, keep) => t.actions.closeOthersWithoutSaving(keep)],
  ];

  describe.each([['the user keeps the edits', false], ['the user lets them go', true]])('%s', (_what, answer) => {
    it.each(routes)('%s', (_route, prepare, close) => {
      const t = setup();
      const keep = t.workspaces.getState().workspaces[0]!.id;
      const dirty = t.add('Dirty', 2);
      const editor = Object.keys(t.ws(dirty).blocks)[1]!;
      const asked: string[][] = [];
      t.panes.addLeaveGuard((ids) => {
        asked.push([...ids]);
        return !ids.includes(editor) || answer;
      });
      prepare(t, dirty, keep);
      const savedBefore = JSON.stringify(t.library.getState().saved);
      close(t, dirty, keep);
      expect(asked.filter((ids) => ids.includes(editor))).toHaveLength(1);
      expect(t.names().includes('Dirty')).toBe(!answer);
      if (!answer) expect(JSON.stringify(t.library.getState().saved)).toBe(savedBefore);
    });
  });
});
