// Desktop mode in jsdom with the program's stores: the dock's popovers (one
// at a time; Escape closes the open one, then leaves), the focus timer's
// presets, the music widget from "media:nowplaying", the stage menu, and
// the workspace menu's icon, rename and save.

import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { testProgram, WithProgram } from '../../test-support/testProgram';
import DesktopMode from './DesktopMode';

const program = testProgram();
const { desktopStore, desktopWindowStore, focusTimer, libraryStore, workspaceStore } = program;

let fake: FakeNative;
const props = () => ({
  gauges: null, backdropOn: false, onBackdrop: vi.fn(), onOpenSettings: vi.fn(),
  renderBody: (ws: { id: string }) => <div data-testid={`body-${ws.id}`} />,
});

beforeEach(() => {
  fake = createFakeNative({
    'plugin:window|is_fullscreen': () => false, 'plugin:window|set_fullscreen': () => null,
    media_play_pause: () => null, media_next: () => null, media_prev: () => null,
  });
  desktopStore.getState().enable();
});
afterEach(() => {
  cleanup();
  fake.uninstall();
  for (const id of Object.keys(desktopWindowStore.getState().windows)) desktopWindowStore.getState().close(id);
  focusTimer.getState().reset();
  desktopStore.getState().disable();
});

const dock = (title: string) => within(screen.getByRole('toolbar', { name: 'Dock' })).getByTitle(title);

describe('desktop mode', () => {
  it('opens the active workspace window on entry; popovers one at a time; Escape closes one, then leaves', () => {
    render(<WithProgram program={program}><DesktopMode {...props()} /></WithProgram>);
    const active = workspaceStore.getState().activeWorkspaceId!;
    expect(screen.getByTestId(`body-${active}`)).toBeTruthy();
    fireEvent.click(dock('Timer'));
    expect(screen.getByRole('dialog', { name: '◷ Focus timer' })).toBeTruthy();
    fireEvent.click(dock('Settings'));
    expect(screen.queryByRole('dialog', { name: '◷ Focus timer' })).toBeNull();
    expect(screen.getByText('22%')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Wallpaper dim'), { target: { value: '60' } });
    expect(screen.getByText('60%')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(desktopStore.getState().enabled).toBe(true);
    // Not while a dialog (the palette, the settings) is open over it.
    act(() => program.flags.getState().setModalOpen(true));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(desktopStore.getState().enabled).toBe(true);
    act(() => program.flags.getState().setModalOpen(false));
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(desktopStore.getState().enabled).toBe(false);
  });

  it('sets the timer from its presets and starts it', () => {
    render(<WithProgram program={program}><DesktopMode {...props()} /></WithProgram>);
    fireEvent.click(dock('Timer'));
    const timer = screen.getByRole('dialog', { name: '◷ Focus timer' });
    expect(within(timer).getByLabelText('Time left').textContent).toBe('25:00');
    fireEvent.click(within(timer).getByText('50m'));
    expect(within(timer).getByLabelText('Time left').textContent).toBe('50:00');
    fireEvent.click(within(timer).getByText('Start'));
    expect(focusTimer.getState().running).toBe(true);
    expect(within(timer).getByText('Pause')).toBeTruthy();
    fireEvent.click(within(timer).getByText('Reset'));
    expect(focusTimer.getState()).toMatchObject({ secs: 1500, running: false });
  });

  it('shows what plays and sends the media commands', async () => {
    render(<WithProgram program={program}><DesktopMode {...props()} /></WithProgram>);
    fireEvent.click(dock('Music'));
    expect(screen.getByText('Nothing playing')).toBeTruthy();
    await act(async () => {
      fake.emitNative('media:nowplaying', { title: 'Song', app: 'Player', status: 'playing', position: 61, duration: 200, can_next: true });
    });
    const music = screen.getByRole('dialog', { name: '♪ Now playing' });
    expect(within(music).getByText('Song')).toBeTruthy();
    expect(within(music).getByText('Player')).toBeTruthy();
    expect(within(music).getByText('1:01 / 3:20')).toBeTruthy();
    expect(within(music).queryByTitle('Previous')).toBeNull();
    fireEvent.click(within(music).getByTitle('Pause'));
    fireEvent.click(within(music).getByTitle('Next'));
    expect(fake.calls.map((c) => c.cmd).filter((c) => c.startsWith('media_'))).toEqual(['media_play_pause', 'media_next']);
  });

  it('the stage menu makes a workspace; the workspace menu sets its icon, renames it and saves it', () => {
    render(<WithProgram program={program}><DesktopMode {...props()} /></WithProgram>);
    const before = workspaceStore.getState().workspaces.length;
    fireEvent.contextMenu(document.querySelector('.zarn-desktop')!, { clientX: 300, clientY: 200 });
    fireEvent.click(screen.getByText('+ New workspace'));
    expect(workspaceStore.getState().workspaces).toHaveLength(before + 1);
    const id = workspaceStore.getState().activeWorkspaceId!;
    expect(desktopWindowStore.getState().windows[id]).toBeDefined();

    const icon = () => document.querySelector(`.zarn-desk-icon[data-workspace-id="${id}"]`)!;
    fireEvent.contextMenu(icon(), { clientX: 40, clientY: 100 });
    fireEvent.click(screen.getByLabelText('Icon 🚀'));
    expect(icon().textContent).toContain('🚀');
    fireEvent.contextMenu(icon(), { clientX: 40, clientY: 100 });
    fireEvent.click(screen.getByText('✎ Rename'));
    const field = screen.getByLabelText('Workspace name');
    fireEvent.change(field, { target: { value: '  Renamed  ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(workspaceStore.getState().workspaces.find((w) => w.id === id)!.name).toBe('Renamed');
    fireEvent.contextMenu(icon(), { clientX: 40, clientY: 100 });
    fireEvent.click(screen.getByText('💾 Save to library'));
    expect(libraryStore.getState().saved.some((s) => s.name === 'Renamed')).toBe(true);
    expect(program.toasts.getState().toasts.at(-1)).toMatchObject({ message: 'Saved “Renamed” to the library', kind: 'success' });
    fireEvent.contextMenu(icon(), { clientX: 40, clientY: 100 });
    fireEvent.click(screen.getByText('✕ Close workspace'));
    expect(workspaceStore.getState().workspaces.some((w) => w.id === id)).toBe(false);
    expect(desktopWindowStore.getState().windows[id]).toBeUndefined();
  });
});

describe('desktop windows and the active pane', () => {
  it('a pane made active elsewhere raises its window and activates its workspace', async () => {
    render(<WithProgram program={program}><DesktopMode {...props()} /></WithProgram>);
    const first = workspaceStore.getState().activeWorkspaceId!;
    const pane = workspaceStore.getState().addRootBlock({ kind: 'tasks', title: 'queue' });
    act(() => { workspaceStore.getState().createWorkspace('second'); });
    const second = workspaceStore.getState().activeWorkspaceId!;
    act(() => desktopWindowStore.getState().open(second));
    expect(document.querySelector('.zarn-desk-window.is-focused')!.getAttribute('data-window-id')).toBe(second);
    act(() => program.activePane.getState().setActive(pane));
    expect(document.querySelector('.zarn-desk-window.is-focused')!.getAttribute('data-window-id')).toBe(first);
    expect(workspaceStore.getState().activeWorkspaceId).toBe(first);
  });
});
