// Bookmarks: filing in folders (moves, deletion keeping the bookmarks,
// unknown folders), the stored form, the dialog's record, the header's
// quick bookmark, and the 4 px threshold of a drag in the manager.

import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import type { Block } from '../../workspace/model/types';
import { createBookmarkDrag, type DropTarget } from './bookmarkDrag';
import { bookmarkFromFields, dialogFields, quickBookmark } from './bookmarkForm';
import { createBookmarkStore, groupBookmarks, type NewBookmark } from './bookmarks';

const mark = (name: string): NewBookmark => ({ name, kind: 'windows', shell: 'pwsh', cwd: `/p/${name}`, agent: 'none', dangerous: false });

function setup(stored?: object) {
  let n = 0;
  const storage = memoryStorage(stored ? { 'zarnholt-bookmarks': JSON.stringify(stored) } : {});
  const store = createBookmarkStore(() => `id${++n}`, { storage });
  return { store, s: () => store.getState(), storage };
}

type Step = (s: ReturnType<ReturnType<typeof setup>['s']>) => void;

describe('folders', () => {
  it.each<[string, Step[], Record<string, string[]>]>([
    ['a bookmark moved onto a folder is filed there', [(s) => s.moveBookmark('id1', 'id3')], { id3: ['a'], unfiled: ['b'] }],
    ['moved back out it is unfiled again', [(s) => s.moveBookmark('id1', 'id3'), (s) => s.moveBookmark('id1', null)], { id3: [], unfiled: ['a', 'b'] }],
    ['a folder that does not exist files nothing', [(s) => s.moveBookmark('id1', 'nope')], { id3: [], unfiled: ['a', 'b'] }],
    ['deleting a folder keeps its bookmarks, unfiled', [(s) => s.moveBookmark('id1', 'id3'), (s) => s.moveBookmark('id2', 'id3'), (s) => s.removeFolder('id3')],
      { unfiled: ['a', 'b'] }],
    ['removing a bookmark leaves the folder', [(s) => s.moveBookmark('id1', 'id3'), (s) => s.remove('id1')], { id3: [], unfiled: ['b'] }],
  ])('%s', (_what, steps, expected) => {
    const { s } = setup();
    s().add(mark('a'));
    s().add(mark('b'));
    s().addFolder('  Work  ');
    for (const step of steps) step(s());
    const grouped = groupBookmarks(s().bookmarks, s().folders);
    const got: Record<string, string[]> = { unfiled: grouped.unfiled.map((b) => b.name) };
    for (const [id, list] of grouped.byFolder) got[id] = list.map((b) => b.name);
    expect(got).toEqual(expected);
  });

  it('folder names are trimmed; blank names make or rename nothing', () => {
    const { s } = setup();
    expect(s().addFolder('   ')).toBe('');
    const id = s().addFolder(' Ops ');
    s().renameFolder(id, '  ');
    expect(s().folders).toEqual([{ id, name: 'Ops' }]);
    s().toggleFolderCollapsed(id);
    expect(s().folders[0]!.collapsed).toBe(true);
  });

  it('a bookmark filed in a folder that is gone shows as unfiled', () => {
    const { s } = setup({ state: { bookmarks: [{ ...mark('x'), id: 'x', folderId: 'gone' }], folders: [] }, version: 2 });
    expect(groupBookmarks(s().bookmarks, s().folders).unfiled.map((b) => b.id)).toEqual(['x']);
  });

  it('stores bookmarks and folders only; stored data without folders (at any version) gets an empty list', () => {
    const { s, storage } = setup({ state: { bookmarks: [{ ...mark('x'), id: 'x' }], managerOpen: true }, version: 2 });
    expect(s().folders).toEqual([]);
    expect(s().managerOpen).toBe(false);
    s().openManager();
    expect(JSON.parse(storage.getItem('zarnholt-bookmarks')!)).toEqual({ state: { bookmarks: [{ ...mark('x'), id: 'x' }], folders: [] }, version: 2 });
  });
});

describe('the dialog record', () => {
  it.each([
    ['WSL: shell bash, distro kept, name and path trimmed',
      { name: ' Src ', kind: 'wsl' as const, shell: 'pwsh', distro: 'Debian', cwd: ' /home/me/src ', agent: 'claude', dangerous: true },
      { name: 'Src', kind: 'wsl', shell: 'bash', distro: 'Debian', cwd: '/home/me/src', agent: 'claude', dangerous: true }],
    ['Windows: no distro, the chosen shell',
      { name: 'W', kind: 'windows' as const, shell: 'cmd', distro: 'Ubuntu', cwd: 'C:\\w', agent: 'none', dangerous: false },
      { name: 'W', kind: 'windows', shell: 'cmd', cwd: 'C:\\w', agent: 'none', dangerous: false }],
    ['no agent is never dangerous',
      { name: 'W', kind: 'windows' as const, shell: 'pwsh', distro: '', cwd: 'C:\\w', agent: 'none', dangerous: true },
      { name: 'W', kind: 'windows', shell: 'pwsh', cwd: 'C:\\w', agent: 'none', dangerous: false }],
  ])('%s', (_what, fields, record) => {
    expect(bookmarkFromFields(fields)).toEqual(record);
  });

  it.each([
    [{}, { kind: 'windows', shell: 'local', distro: 'Ubuntu', agent: 'none', dangerous: false, name: '', cwd: '' }],
    [{ kind: 'wsl' as const }, { kind: 'wsl', shell: 'bash', distro: 'Ubuntu' }],
    [{ kind: 'wsl' as const, distro: 'Arch' }, { distro: 'Arch' }],
  ])('opening with %j fills defaults', (seed, expected) => {
    expect(dialogFields(seed, 'Ubuntu')).toMatchObject(expected);
  });
});

describe('the quick bookmark of a pane header', () => {
  const wsl: Block = { id: 'b', kind: 'terminal', title: 'api', shell: 'wsl', distro: 'Debian', cwd: '/srv/api', agent: 'claude', dangerous: true, color: '#22d3ee' };
  it('saves the pane\'s place with the popup\'s agent and colour', () => {
    expect(quickBookmark(wsl, { name: ' API ', agent: 'none', dangerous: true, color: '#34d399' })).toEqual({
      kind: 'add', color: '#34d399',
      bookmark: { name: 'API', kind: 'wsl', shell: 'bash', distro: 'Debian', cwd: '/srv/api', agent: 'none', dangerous: false, color: '#34d399' },
    });
  });

  it('without a known folder it opens the full dialog from the pane itself, dropping the popup\'s edits', () => {
    const { cwd: _none, ...noCwd } = wsl;
    expect(quickBookmark(noCwd, { name: 'Edited', agent: 'codex', dangerous: false })).toEqual({
      kind: 'dialog',
      seed: { name: 'api', kind: 'wsl', shell: 'bash', distro: 'Debian', cwd: '', agent: 'claude', dangerous: true, color: '#22d3ee' },
    });
  });

  it('a blank name saves nothing', () => {
    expect(quickBookmark(wsl, { name: '  ', agent: 'none', dangerous: false })).toEqual({ kind: 'none' });
  });
});

describe('dragging a bookmark row', () => {
  const folder: DropTarget = { kind: 'folder', id: 'f' };
  it.each<[string, [number, number][], DropTarget, object | null]>([
    ['a move of 3 px is no drag', [[3, 0]], folder, null],
    ['a diagonal under 4 px is no drag', [[2, 2]], folder, null],
    ['4 px starts it; released on a folder files it', [[4, 0]], folder, { id: 'b', folderId: 'f' }],
    ['released on the unfiled area takes it out of its folder', [[0, 10]], { kind: 'unfiled' }, { id: 'b', folderId: null }],
    ['released elsewhere changes nothing', [[0, 10]], null, null],
    ['once begun it stays a drag when the pointer comes back', [[10, 0], [1, 0]], folder, { id: 'b', folderId: 'f' }],
  ])('%s', (_what, moves, target, expected) => {
    const drag = createBookmarkDrag();
    drag.press('b', 100, 100);
    for (const [dx, dy] of moves) drag.move(100 + dx, 100 + dy);
    expect(drag.release(target)).toEqual(expected);
    expect(drag.dragging()).toBeNull();
  });

  it('a move without a press does nothing', () => {
    const drag = createBookmarkDrag();
    expect(drag.move(50, 50)).toBe(false);
    expect(drag.release({ kind: 'unfiled' })).toBeNull();
  });
});
