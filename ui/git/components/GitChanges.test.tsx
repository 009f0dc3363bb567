// The panel's change rows on a repository with 1,000 changes, in jsdom with
// a body of 200 px and rows of 20 px laid out by hand: only the rows in view
// (and a few around them) are in the document, and a row scrolled away and
// back keeps its tick and its open diff.

import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { testProgram, WithProgram } from '../../test-support/testProgram';

// The program's stores of the test; its harness shares the git panel's.
let program = testProgram();
import { leaf, workspaceHarness } from '../../test-support/workspaceHarness';
import '..';
import { GitManager } from './GitManager';

const FILES = Array.from({ length: 1000 }, (_, i) => ({ index: ' ', worktree: 'M', path: `src/file${String(i).padStart(4, '0')}.ts` }));
const ROW_PX = 20;
const DIFF_ROW_PX = 320;
const BODY_PX = 200;
let fake: FakeNative;
let scrollTop = 0;

beforeEach(() => {
  scrollTop = 0;
  fake = createFakeNative({
    git_branch: () => 'main',
    detect_cmake: () => false,
    git_status: () => ({ branch: 'main', upstream: null, ahead: 0, behind: 0, files: FILES }),
    git_log: () => [],
    git_branches: () => ({ current: 'main', branches: ['main'] }),
    git_file_diff: (args) => `@@ -1 +1 @@\n-old ${String(args.file)}\n+new ${String(args.file)}`,
    pty_list: () => [{ id: 'p1', cols: 80, rows: 24, program: 'bash' }],
  });
  // The layout a window would give: the body 200 px tall and scrolled by
  // `scrollTop`, the list at its top, each row 20 px and an open diff's 320.
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('zarn-git-body') ? BODY_PX : 0;
  });
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
    if (!this.classList.contains('zarn-git-row-group')) return 0;
    return this.querySelector('.zarn-git-diff') ? DIFF_ROW_PX : ROW_PX;
  });
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const top = this.classList.contains('zarn-git-rows') ? -scrollTop : 0;
    return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
  });
});

afterEach(() => {
  act(() => program.gitManagerStore.getState().close());
  program = testProgram();
  cleanup();
  fake.uninstall();
});

const drawnPaths = () => [...document.querySelectorAll<HTMLElement>('.zarn-git-row-group')].map((g) => g.dataset.path);
function scrollTo(top: number) {
  scrollTop = top;
  act(() => void document.querySelector('.zarn-git-body')!.dispatchEvent(new Event('scroll')));
}

describe('the change rows of a large status', () => {
  it('draws only the rows in view, and a row scrolled away and back keeps its tick and its diff', async () => {
    workspaceHarness(leaf('t1'), { t1: { id: 't1', kind: 'terminal', title: 'shell', shell: 'bash', cwd: '/w/repo', ptyId: 'p1' } }, { program });
    render(<WithProgram program={program}><GitManager /></WithProgram>);
    fireEvent.click(await screen.findByTitle('git: main — open Git Manager'));
    await screen.findByText('src/file0000.ts');
    expect(screen.getByText(/CHANGES \(1000\)/)).toBeTruthy();
    const first = drawnPaths();
    expect(first.length).toBeGreaterThanOrEqual(BODY_PX / ROW_PX);
    expect(first.length).toBeLessThan(40);
    expect(first[0]).toBe('src/file0000.ts');

    fireEvent.click(screen.getByLabelText('Select src/file0003.ts'));
    fireEvent.click(screen.getByText('src/file0005.ts'));
    await screen.findByText('+new src/file0005.ts');

    // Far down the list: the rows there, none of the top ones; the space
    // above them stands for the rows before, the open diff's among them.
    scrollTo(500 * ROW_PX + (DIFF_ROW_PX - ROW_PX));
    await waitFor(() => expect(drawnPaths()).toContain('src/file0500.ts'));
    expect(drawnPaths()).not.toContain('src/file0005.ts');
    expect(drawnPaths()).not.toContain('src/file0003.ts');
    expect(drawnPaths().length).toBeLessThan(40);
    const spacer = document.querySelector<HTMLElement>('.zarn-git-rows > div')!;
    expect(parseFloat(spacer.style.height)).toBe(drawnIndex(drawnPaths()[0]!) * ROW_PX + (DIFF_ROW_PX - ROW_PX));

    scrollTo(0);
    await waitFor(() => expect(drawnPaths()).toContain('src/file0003.ts'));
    expect((screen.getByLabelText('Select src/file0003.ts') as HTMLInputElement).checked).toBe(true);
    expect((screen.getByLabelText('Select src/file0004.ts') as HTMLInputElement).checked).toBe(false);
    expect(screen.getByText('+new src/file0005.ts')).toBeTruthy();
  });
});

const drawnIndex = (path: string) => Number(/file(\d+)/.exec(path)![1]);
