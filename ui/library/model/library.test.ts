// The workspace library: saving by name (replace, keep id and colour, newest
// first), removal, what a failed write reports, a workspace's state against
// the library, and the age texts.

import { describe, expect, it } from 'vitest';
import { memoryStorage, type KeyValueStorage } from '../../base/model/storage';
import { snapshotText } from '../../workspace/model/snapshot';
import type { Workspace } from '../../workspace/model/types';
import { ageText, createLibraryStore, libraryStateOf, type SavedWorkspace } from './library';

function library(storage: KeyValueStorage | null = memoryStorage()) {
  let n = 0;
  let t = 1000;
  return createLibraryStore({ newId: () => `id${++n}`, now: () => t++ }, { storage });
}

const fullStorage = (): KeyValueStorage => ({
  getItem: () => null,
  setItem: () => { throw Object.assign(new Error('quota'), { name: 'QuotaExceededError' }); },
  removeItem: () => {},
});

type Op = ['save', string, string, string?] | ['remove', string];

describe('saving and removing by name', () => {
  it.each<[string, Op[], Partial<SavedWorkspace>[]]>([
    ['newest save first', [['save', 'A', 'a'], ['save', 'B', 'b']], [{ id: 'id2', name: 'B' }, { id: 'id1', name: 'A' }]],
    ['the same name twice keeps one entry: the later data, the first id',
      [['save', 'A', 'one'], ['save', 'A', 'two']], [{ id: 'id1', name: 'A', data: 'two' }]],
    ['a replaced entry moves to the front, the others keep their order',
      [['save', 'A', 'a'], ['save', 'B', 'b'], ['save', 'C', 'c'], ['save', 'A', 'a2']],
      [{ name: 'A', data: 'a2' }, { name: 'C' }, { name: 'B' }]],
    ['without a new colour the old one stays', [['save', 'A', 'a', '#f7768e'], ['save', 'A', 'b']], [{ name: 'A', color: '#f7768e' }]],
    ['a new colour replaces it', [['save', 'A', 'a', '#f7768e'], ['save', 'A', 'b', '#9ece6a']], [{ color: '#9ece6a' }]],
    ['names differ by case: two entries', [['save', 'a', 'x'], ['save', 'A', 'y']], [{ name: 'A' }, { name: 'a' }]],
    ['remove by id', [['save', 'A', 'a'], ['save', 'B', 'b'], ['remove', 'id1']], [{ name: 'B' }]],
    ['removing an unknown id changes nothing', [['save', 'A', 'a'], ['remove', 'nope']], [{ name: 'A' }]],
  ])('%s', (_what, ops, expected) => {
    const storage = memoryStorage();
    const store = library(storage);
    for (const op of ops) {
      const outcome = op[0] === 'save' ? store.getState().save(op[1], op[2], 1, op[3]) : store.getState().remove(op[1]);
      expect(outcome).toEqual({ stored: true });
    }
    const saved = store.getState().saved;
    expect(saved).toHaveLength(expected.length);
    expected.forEach((e, i) => expect(saved[i]).toMatchObject(e));
    // Only `saved` is stored, and it is what the store holds.
    expect(JSON.parse(storage.getItem('zarnholt-saved-workspaces')!)).toEqual({ state: { saved }, version: 0 });
  });

  it('a save the storage refuses says so, and the entry stays in memory', () => {
    const store = library(fullStorage());
    expect(store.getState().save('Big', 'x'.repeat(10), 3)).toEqual({ stored: false, reason: 'storage is full' });
    expect(store.getState().saved.map((e) => e.name)).toEqual(['Big']);
  });

  it('without any storage a save is not reported as stored', () => {
    expect(library(null).getState().save('A', 'a', 1)).toEqual({ stored: false, reason: 'local storage is unavailable' });
  });

  it('drops stored entries that are not entries, and starts closed whatever was stored', () => {
    const storage = memoryStorage({
      'zarnholt-saved-workspaces': JSON.stringify({ state: { saved: [{ id: 'k', name: 'Kept', data: '{}', savedAt: 1, paneCount: 1 }, null, { name: 'x' }], libraryOpen: true }, version: 0 }),
    });
    const store = library(storage);
    expect(store.getState().saved.map((e) => e.id)).toEqual(['k']);
    expect(store.getState().libraryOpen).toBe(false);
    store.getState().openLibrary();
    expect(storage.getItem('zarnholt-saved-workspaces')).not.toContain('libraryOpen');
  });
});

describe('a workspace against the library', () => {
  const leaf = { type: 'leaf' as const, nodeId: 'n1', blockId: 'b1' };
  const ws: Workspace = { id: 'w', name: 'Work', root: leaf, blocks: { b1: { id: 'b1', kind: 'terminal', title: 't' } }, maximizedNodeId: null };
  const entry = (name: string, data: string): SavedWorkspace => ({ id: 'e', name, data, savedAt: 0, paneCount: 1 });
  it.each<[string, Workspace, SavedWorkspace[], string]>([
    ['same name and snapshot: saved', ws, [entry('Work', snapshotText(ws))], 'saved'],
    ['same name, other snapshot: changed', ws, [entry('Work', '{"root":null,"blocks":{}}')], 'changed'],
    ['no entry of that name: unsaved', ws, [entry('Other', snapshotText(ws))], 'unsaved'],
    ['no layout counts as saved', { ...ws, root: null, blocks: {} }, [], 'saved'],
  ])('%s', (_what, workspace, saved, state) => {
    expect(libraryStateOf(workspace, saved)).toBe(state);
  });
});

describe('age of a saved entry', () => {
  const s = 1000;
  const m = 60 * s;
  const h = 60 * m;
  it.each([
    [0, 'just now'], [59 * s, 'just now'], [60 * s, '1m ago'], [59 * m + 59 * s, '59m ago'],
    [h, '1h ago'], [23 * h + 59 * m, '23h ago'], [24 * h, '1d ago'], [49 * h, '2d ago'], [-5 * s, 'just now'],
  ])('%d ms → %s', (age, text) => {
    expect(ageText(1_000_000_000, 1_000_000_000 + age)).toBe(text);
  });
});
