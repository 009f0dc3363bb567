// The bookmark manager and dialog in jsdom: dragging rows onto folders with
// the 4 px threshold, deleting a folder, the empty texts, Escape, and the
// dialog's record.

import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { renderWithOverlays } from '../../test-support/testProgram';
import { afterEach, describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { createBookmarkDialogStore } from '../model/bookmarkDialog';
import { createBookmarkStore } from '../model/bookmarks';
import { BookmarkDialog } from './BookmarkDialog';
import { BookmarkManager } from './BookmarkManager';

function setup(withBookmarks = true) {
  let n = 0;
  const store = createBookmarkStore(() => `id${++n}`, { storage: memoryStorage() });
  if (withBookmarks) {
    store.getState().add({ name: 'api', kind: 'wsl', shell: 'bash', distro: 'Ubuntu', cwd: '/srv/api', agent: 'claude', dangerous: true });
    store.getState().addFolder('Work');
  }
  store.getState().openManager();
  let distroAsks = 0;
  const bookmarkDialog = createBookmarkDialogStore();
  renderWithOverlays(<BookmarkManager store={store} dialog={bookmarkDialog} refreshDistros={() => { distroAsks += 1; }} />);
  return { store, bookmarkDialog, distroAsks: () => distroAsks };
}

const row = (name: string) => [...document.querySelectorAll<HTMLElement>('.zarn-bookmark-row')]
  .find((r) => r.querySelector('.zarn-bookmark-name')?.textContent === name)!;
const folderBody = () => document.querySelector<HTMLElement>('[data-drop="folder"]')!;

afterEach(() => cleanup());

describe('dragging a row', () => {
  it.each([
    ['a move under 4 px is no drag', 3, undefined],
    ['4 px and more files it in the folder', 6, 'id2'],
  ])('%s', (_what, dx, folderId) => {
    const { store } = setup();
    fireEvent.mouseDown(row('api'), { button: 0, clientX: 100, clientY: 100 });
    fireEvent.mouseMove(document, { clientX: 100 + dx, clientY: 100 });
    fireEvent.mouseEnter(folderBody());
    if (folderId) {
      expect(row('api').className).toContain('is-dragged');
      expect(document.querySelector('.zarn-drag-label')!.textContent).toBe('api');
      expect(folderBody().className).toContain('is-drop-target');
    }
    fireEvent.mouseUp(document);
    expect(store.getState().bookmarks[0]!.folderId).toBe(folderId);
  });

  it('dropped on the unfiled area it leaves its folder; dropped elsewhere nothing changes', () => {
    const { store } = setup();
    store.getState().moveBookmark('id1', 'id2');
    const drag = (target: Element | null) => {
      fireEvent.mouseDown(row('api'), { button: 0, clientX: 0, clientY: 0 });
      fireEvent.mouseMove(document, { clientX: 0, clientY: 20 });
      if (target) fireEvent.mouseEnter(target);
      fireEvent.mouseUp(document);
    };
    drag(null);
    expect(store.getState().bookmarks[0]!.folderId).toBe('id2');
    drag(document.querySelector('[data-drop="unfiled"]'));
    expect(store.getState().bookmarks[0]!.folderId).toBeUndefined();
  });
});

describe('folders and texts', () => {
  it('deleting a folder keeps its bookmarks under UNFILED', () => {
    const { store } = setup();
    store.getState().moveBookmark('id1', 'id2');
    fireEvent.click(screen.getByTitle('Delete folder (keeps its bookmarks)'));
    expect(screen.getByText('UNFILED (1)')).toBeTruthy();
    expect(store.getState().bookmarks).toHaveLength(1);
  });

  it('shows the agent badge with the danger mark, and asks for the distributions when it opens', () => {
    const { distroAsks } = setup();
    expect(within(row('api')).getByText('Claude ⚠').className).toContain('is-dangerous');
    expect(distroAsks()).toBe(1);
  });

  it('without any bookmark the unfiled area invites to star a pane', () => {
    setup(false);
    expect(screen.getByText('No bookmarks yet. Star a pane to add one.')).toBeTruthy();
  });

  it('a collapsed folder shows its count', () => {
    const { store } = setup();
    store.getState().moveBookmark('id1', 'id2');
    fireEvent.click(screen.getByTitle('Collapse folder'));
    expect(screen.getByText('1 bookmark · collapsed')).toBeTruthy();
    expect(screen.getByText('Drop here to remove from a folder')).toBeTruthy();
  });

  it('Escape closes the edit dialog first, then the manager', () => {
    const { store, bookmarkDialog } = setup();
    fireEvent.click(within(row('api')).getByTitle('Edit bookmark'));
    expect(bookmarkDialog.getState().request).toMatchObject({ mode: 'edit', id: 'id1' });
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(store.getState().managerOpen).toBe(true);
    bookmarkDialog.getState().close();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(store.getState().managerOpen).toBe(false);
  });
});

describe('the bookmark dialog', () => {
  it('creates a trimmed record, inactive while name or path is blank, offering the known distributions', () => {
    const store = createBookmarkStore(() => 'b1', { storage: memoryStorage() });
    let closed = 0;
    renderWithOverlays(<BookmarkDialog request={{ mode: 'new', seed: {} }} store={store} distros={['Ubuntu']} defaultDistro="Ubuntu" onClose={() => { closed += 1; }} />);
    const create = screen.getByText('Create') as HTMLButtonElement;
    fireEvent.change(screen.getByPlaceholderText('Zarn src'), { target: { value: '  Src ' } });
    expect(create.disabled).toBe(true);
    fireEvent.click(screen.getByText('WSL'));
    expect(within(screen.getByRole('combobox')).getAllByRole('option').map((o) => o.textContent)).toEqual(['Ubuntu']);
    fireEvent.change(screen.getByPlaceholderText('/home/me/project'), { target: { value: ' /home/me/src ' } });
    fireEvent.click(screen.getByText('Codex'));
    expect(screen.getByText('Opens a terminal here and runs “codex”.')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox'));
    expect(screen.getByText('codex --dangerously-bypass-approvals-and-sandbox')).toBeTruthy();
    fireEvent.click(create);
    expect(store.getState().bookmarks).toEqual([{ id: 'b1', name: 'Src', kind: 'wsl', shell: 'bash', distro: 'Ubuntu', cwd: '/home/me/src', agent: 'codex', dangerous: true }]);
    expect(closed).toBe(1);
  });
});
