// The badges and the panel wired together in jsdom against a fake native
// side: the branch badge opens the panel on the pane's folder, Escape and
// the backdrop close it and release its overlay, and the build badge types
// the line for the program the session really runs.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { testProgram, WithProgram } from '../../test-support/testProgram';

// The program's stores of the test; its harness shares the git panel's.
let program = testProgram();
import { leaf, workspaceHarness } from '../../test-support/workspaceHarness';
import '..';
import { GitManager } from './GitManager';

let fake: FakeNative;

beforeEach(() => {
  fake = createFakeNative({
    git_branch: () => 'main',
    detect_cmake: () => true,
    git_status: () => ({ branch: 'main', upstream: 'origin/main', ahead: 2, behind: 0, files: [{ index: ' ', worktree: 'M', path: 'src/a.ts' }] }),
    git_log: () => [{ hash: 'abc1234', subject: 'first', author: 'Dev', rel_date: '2 hours ago' }],
    git_branches: () => ({ current: 'main', branches: ['main', 'topic'] }),
    pty_list: () => [{ id: 'p1', cols: 80, rows: 24, program: 'bash' }],
    pty_write: () => null,
  });
});

afterEach(() => {
  act(() => program.gitManagerStore.getState().close());
  program = testProgram();
  cleanup();
  fake.uninstall();
});

function setup() {
  const harness = workspaceHarness(leaf('t1'), {
    t1: { id: 't1', kind: 'terminal', title: 'shell', shell: 'pwsh', cwd: '/w/repo', ptyId: 'p1' },
  }, { program });
  render(<WithProgram program={program}><GitManager /></WithProgram>);
  return harness;
}

describe('git badges and panel', () => {
  it('the branch badge opens the panel on the pane\'s folder; Escape closes it and its overlay', async () => {
    setup();
    const badge = await screen.findByTitle('git: main — open Git Manager');
    expect(badge.textContent).toBe('⎇main');
    fireEvent.click(badge);
    await screen.findByText('src/a.ts');
    expect(program.overlays.getState().count).toBe(1);
    expect(screen.getByTitle('ahead of upstream').textContent).toBe('↑2');
    expect(fake.callsOf('git_status')[0]).toEqual({ path: '/w/repo', shell: 'pwsh', distro: null });
    fireEvent.click(screen.getByTitle('Switch branch'));
    expect(screen.getByText('● main')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(program.overlays.getState().count).toBe(0);
  });

  it('the build badge of a pane asked for PowerShell but running bash types the bash line', async () => {
    setup();
    fireEvent.click(await screen.findByTitle('CMake project — run configure + build in this terminal'));
    await waitFor(() => expect(fake.callsOf('pty_write')).toEqual([{ id: 'p1', data: 'cmake -S . -B build && cmake --build build\r' }]));
  });
});
