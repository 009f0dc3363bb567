import { cleanup, fireEvent, screen } from '@testing-library/react';
import { renderWithOverlays } from '../../test-support/testProgram';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Block, Workspace } from '../../workspace/model/types';
import { paletteItems, type PaletteActions, type PaletteContext } from '../model/paletteItems';
import { CommandPalette } from './CommandPalette';

afterEach(cleanup);

const blocks: Record<string, Block> = {
  a: { id: 'a', kind: 'terminal', title: 'one', shell: 'wsl', ptyId: 'p-a' },
  b: { id: 'b', kind: 'terminal', title: 'two', shell: 'wsl' },
  c: { id: 'c', kind: 'terminal', title: 'three', shell: 'bash', ptyId: 'p-c' },
};
const workspace: Workspace = { id: 'w', name: 'W', root: null, blocks, maximizedNodeId: null };

function open() {
  const actions = {
    setActivePane: vi.fn(), addPane: vi.fn(), newWorkspace: vi.fn(), openBookmarkManager: vi.fn(), openProject: vi.fn(),
    switchAgent: vi.fn(), snapshot: vi.fn(), openLibrary: vi.fn(),
  } satisfies PaletteActions;
  const context: PaletteContext = {
    workspace, activeBlockId: null, bookmarks: [], defaultDistro: 'Ubuntu', actions,
    shells: { local: 'bash', pwsh: false, distros: ['Ubuntu'] },
  };
  const write = vi.fn();
  const onClose = vi.fn();
  const { overlays } = renderWithOverlays(<CommandPalette context={context} items={paletteItems(context)} write={write} onClose={onClose} />);
  const search = screen.getByPlaceholderText('Search commands & panes…');
  const selected = () => document.querySelector('.zarn-palette-item.is-selected .zarn-palette-label')?.textContent;
  return { actions, write, onClose, search, selected, overlays };
}

describe('command palette', () => {
  it('moves the selection with the arrows, stopping at the ends, and runs it with Enter', () => {
    const p = open();
    expect(p.overlays.getState().count).toBe(1);
    expect(p.selected()).toBe('Jump to pane: one');
    fireEvent.keyDown(p.search, { key: 'ArrowUp' });
    expect(p.selected()).toBe('Jump to pane: one');
    fireEvent.keyDown(p.search, { key: 'ArrowDown' });
    fireEvent.keyDown(p.search, { key: 'ArrowDown' });
    expect(p.selected()).toBe('Jump to pane: three');
    fireEvent.keyDown(p.search, { key: 'Enter' });
    expect(p.onClose).toHaveBeenCalled();
    expect(p.actions.setActivePane).toHaveBeenCalledWith('c');
  });

  it('pulls the selection back when the list shrinks, says "no matches", and closes on Escape', () => {
    const p = open();
    for (let i = 0; i < 30; i += 1) fireEvent.keyDown(p.search, { key: 'ArrowDown' });
    expect(p.selected()).toBe('Workspaces: save / open…');
    fireEvent.change(p.search, { target: { value: 'open code' } });
    expect(p.selected()).toBe('Open Code editor pane');
    fireEvent.change(p.search, { target: { value: 'zzz' } });
    expect(screen.getByText('no matches')).toBeTruthy();
    fireEvent.keyDown(p.search, { key: 'Enter' });
    expect(p.onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(p.search, { key: 'Escape' });
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  // A click on the list or the panel's edge leaves the focus off the field.
  it.each([
    ['the list', '.zarn-palette-list'],
    ['a row', '.zarn-palette-item'],
    ['the panel itself', '.zarn-palette-body'],
  ])('arrows, Enter and Escape work with the focus on %s', (_where, selector) => {
    const p = open();
    const target = document.querySelector<HTMLElement>(selector)!;
    fireEvent.keyDown(target, { key: 'ArrowDown' });
    fireEvent.keyDown(target, { key: 'ArrowDown' });
    fireEvent.keyDown(target, { key: 'ArrowUp' });
    expect(p.selected()).toBe('Jump to pane: two');
    fireEvent.keyDown(target, { key: 'Enter' });
    expect(p.actions.setActivePane).toHaveBeenCalledWith('b');
    cleanup();
    const q = open();
    fireEvent.keyDown(document.querySelector<HTMLElement>(selector)!, { key: 'Escape' });
    expect(q.onClose).toHaveBeenCalledTimes(1);
  });

  it('the broadcast mode goes back on Escape with the focus off its field', () => {
    open();
    fireEvent.click(screen.getByText('Run command in all WSL panes…'));
    fireEvent.keyDown(screen.getByText('⇉ BROADCAST TO 2 WSL PANES'), { key: 'Escape' });
    expect(screen.getByPlaceholderText('Search commands & panes…')).toBeTruthy();
  });

  it('broadcasts a command to every WSL pane that has a session, and Escape goes back to the list', () => {
    const p = open();
    fireEvent.click(screen.getByText('Run command in all WSL panes…'));
    expect(p.onClose).not.toHaveBeenCalled();
    expect(screen.getByText('⇉ BROADCAST TO 2 WSL PANES')).toBeTruthy();
    const field = screen.getByPlaceholderText('command to run in every WSL pane…');
    fireEvent.change(field, { target: { value: '   ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(p.write).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.getByPlaceholderText('Search commands & panes…')).toBeTruthy();
    fireEvent.click(screen.getByText('Run command in all WSL panes…'));
    const again = screen.getByPlaceholderText('command to run in every WSL pane…') as HTMLInputElement;
    expect(again.value).toBe('');
    fireEvent.change(again, { target: { value: ' git pull ' } });
    fireEvent.keyDown(again, { key: 'Enter' });
    expect(p.write.mock.calls).toEqual([['p-a', 'git pull\n']]);
    expect(p.onClose).toHaveBeenCalled();
  });

  it('closes on a click on the backdrop only', () => {
    const p = open();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(p.onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.querySelector('.zarn-palette-backdrop')!);
    expect(p.onClose).toHaveBeenCalled();
  });
});
