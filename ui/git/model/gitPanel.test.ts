// The panel's actions against a fake command table that records each call:
// refresh and selection rules, the commit's gating texts and what a commit
// of some rows does to the others, busy gating, discards, branches, the
// remote buttons and Escape.

import { describe, expect, it } from 'vitest';
import { createGitPanel } from './gitPanel';
import type { GitContext, GitStatus, GitStatusEntry } from './gitTypes';

const ctx: GitContext = { blockId: 'b1', cwd: '/w/repo', shell: 'bash', distro: null, branch: 'main' };
const entry = (columns: string, path: string, from?: string): GitStatusEntry =>
  ({ index: columns[0]!, worktree: columns[1]!, path, ...(from ? { from } : {}) });
const statusOf = (...files: GitStatusEntry[]): GitStatus => ({ branch: 'main', upstream: null, ahead: 0, behind: 0, files });

type Handler = (args: Record<string, unknown>) => unknown;

function setup(handlers: Record<string, Handler> = {}) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const toasts: [string, string][] = [];
  const answers: Record<string, Handler> = {
    git_status: () => statusOf(),
    git_log: () => [],
    git_branches: () => ({ current: 'main', branches: ['main'] }),
    ...handlers,
  };
  const panel = createGitPanel({
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      const answer = answers[cmd];
      if (!answer) return null;
      return answer(args);
    },
    toast: (message, kind) => void toasts.push([message, kind]),
    errorText: (e) => String(e),
  });
  const changes = () => calls.filter((c) => !['git_status', 'git_log', 'git_branches'].includes(c.cmd));
  return { panel, calls, toasts, answers, changes };
}

describe('refresh', () => {
  it('asks all three with the location, keeps earlier ticks and selects what is staged', async () => {
    let status = statusOf(entry(' M', 'a'), entry('??', 'b'), entry(' M', 'c'));
    const { panel, calls } = setup({ git_status: () => status });
    await panel.getState().open(ctx);
    expect(calls.map((c) => c.cmd).sort()).toEqual(['git_branches', 'git_log', 'git_status']);
    expect(calls.find((c) => c.cmd === 'git_log')!.args).toEqual({ path: '/w/repo', shell: 'bash', distro: null, limit: 20 });
    panel.getState().toggleSelected('a');
    panel.getState().toggleSelected('c');
    // c is committed elsewhere, b gets staged.
    status = statusOf(entry(' M', 'a'), entry('A ', 'b'));
    await panel.getState().refresh();
    expect([...panel.getState().selected].sort()).toEqual(['a', 'b']);
  });

  it('stores nothing when one call fails and shows its error; the next success clears it', async () => {
    let logFails = false;
    const { panel } = setup({
      git_status: () => statusOf(entry(' M', logFails ? 'later' : 'first')),
      git_log: () => {
        if (logFails) throw "fatal: your current branch 'main' does not have any commits yet";
        return [{ hash: 'abc1234', subject: 's', author: 'a', rel_date: 'now' }];
      },
    });
    await panel.getState().open(ctx);
    logFails = true;
    await panel.getState().refresh();
    const state = panel.getState();
    expect(state.error).toBe("fatal: your current branch 'main' does not have any commits yet");
    expect(state.status!.files.map((e) => e.path)).toEqual(['first']);
    expect(state.log).toHaveLength(1);
    logFails = false;
    await panel.getState().refresh();
    expect(panel.getState().error).toBeNull();
  });

  it('drops the answers of an earlier opening', async () => {
    let release: (s: GitStatus) => void = () => {};
    const { panel } = setup({
      git_status: (args) => (args.path === '/w/slow' ? new Promise((r) => { release = r; }) : statusOf(entry(' M', 'fast'))),
    });
    const slow = panel.getState().open({ ...ctx, cwd: '/w/slow' });
    await panel.getState().open(ctx);
    release(statusOf(entry(' M', 'slow')));
    await slow;
    expect(panel.getState().status!.files.map((e) => e.path)).toEqual(['fast']);
  });

  it.each([
    ['another folder', { cwd: '/w/other' }, [], []],
    ['the same folder in another shell', { shell: 'wsl', distro: 'Debian' }, [], []],
    ['the same folder again', {}, ['a'], ['a']],
  ])('opened on %s, shows that folder\'s rows and ticks before its answers arrive', async (_name, change, rows, ticked) => {
    let answer: (s: GitStatus) => void = () => {};
    let slow = false;
    const { panel } = setup({
      git_status: () => (slow ? new Promise((r) => { answer = r; }) : statusOf(entry(' M', 'a'))),
    });
    await panel.getState().open(ctx);
    panel.getState().toggleSelected('a');
    slow = true;
    const reopened = panel.getState().open({ ...ctx, ...change });
    expect(panel.getState().status?.files.map((e) => e.path) ?? []).toEqual(rows);
    expect([...panel.getState().selected]).toEqual(ticked);
    // The same path changed there too: it is not ticked by the other folder's tick.
    answer(statusOf(entry(' M', 'a')));
    await reopened;
    expect([...panel.getState().selected]).toEqual(ticked);
  });
});

describe('commit', () => {
  it.each([
    ['a blank message', '  \n ', ['a'], 'Enter a commit message first.'],
    ['nothing selected', 'fix', [], 'No files selected to commit.'],
  ])('%s is refused before any call', async (_why, message, ticked, text) => {
    const { panel, changes, toasts } = setup({ git_status: () => statusOf(entry(' M', 'a')) });
    await panel.getState().open(ctx);
    ticked.forEach((p) => panel.getState().toggleSelected(p));
    panel.getState().setMessage(message);
    await panel.getState().commit();
    expect(changes()).toEqual([]);
    expect(toasts).toEqual([[text, 'error']]);
  });

  it('commits the ticked rows only: unticked staged rows leave the index and come back after', async () => {
    const { panel, changes, toasts } = setup({
      git_status: () => statusOf(
        entry(' M', 'pick.txt'), entry('M ', 'kept-staged.txt'), entry('R ', 'new.txt', 'old.txt'),
        entry('MM', 'half.txt'), entry('??', 'loose.txt'),
      ),
      git_commit: () => '[main 1234567] fix',
    });
    await panel.getState().open(ctx);
    // Staged rows come ticked; the user keeps only pick.txt.
    panel.getState().selectAll(false);
    panel.getState().toggleSelected('pick.txt');
    panel.getState().setMessage('fix');
    await panel.getState().commit();
    expect(changes().map((c) => [c.cmd, c.args.files])).toEqual([
      ['git_unstage', ['kept-staged.txt', 'old.txt', 'new.txt', 'half.txt']],
      ['git_commit', ['pick.txt']],
      ['git_stage', ['kept-staged.txt', 'old.txt', 'new.txt']],
    ]);
    expect(changes()[1]!.args.message).toBe('fix');
    expect(toasts).toEqual([['Committed', 'success']]);
    expect(panel.getState().notice).toContain('half.txt');
    expect(panel.getState().message).toBe('');
  });

  it('reads the status when Commit is pressed: a file staged since the last refresh stays out', async () => {
    let status = statusOf(entry(' M', 'pick.txt'));
    const { panel, changes } = setup({ git_status: () => status });
    await panel.getState().open(ctx);
    panel.getState().toggleSelected('pick.txt');
    status = statusOf(entry(' M', 'pick.txt'), entry('M ', 'staged-in-terminal.txt'));
    panel.getState().setMessage('only pick');
    await panel.getState().commit();
    expect(changes().map((c) => [c.cmd, c.args.files])).toEqual([
      ['git_unstage', ['staged-in-terminal.txt']],
      ['git_commit', ['pick.txt']],
      ['git_stage', ['staged-in-terminal.txt']],
    ]);
  });

  it('a failed commit still puts the unticked rows back and keeps the message', async () => {
    const { panel, changes, toasts } = setup({
      git_status: () => statusOf(entry(' M', 'a'), entry('A ', 'b')),
      git_commit: () => { throw 'Author identity unknown'; },
    });
    await panel.getState().open(ctx);
    panel.getState().toggleSelected('b');
    panel.getState().toggleSelected('a');
    panel.getState().setMessage('x');
    await panel.getState().commit();
    expect(changes().map((c) => c.cmd)).toEqual(['git_unstage', 'git_commit', 'git_stage']);
    expect(toasts).toEqual([['Author identity unknown', 'error']]);
    expect(panel.getState()).toMatchObject({ busy: false, message: 'x' });
  });

  it('a second click while busy runs nothing', async () => {
    let finish: (v: string) => void = () => {};
    const { panel, changes } = setup({
      git_status: () => statusOf(entry('M ', 'a')),
      git_commit: () => new Promise((r) => { finish = r; }),
    });
    await panel.getState().open(ctx);
    panel.getState().setMessage('once');
    const first = panel.getState().commit();
    expect(panel.getState().busy).toBe(true);
    await panel.getState().commit();
    await panel.getState().runRemote('push');
    await panel.getState().checkout('other', false);
    finish('');
    await first;
    expect(changes().map((c) => c.cmd)).toEqual(['git_commit']);
    expect(panel.getState().busy).toBe(false);
  });
});

describe('the other actions', () => {
  // Each row comes back as in the last commit; staged paths leave the index
  // first, and a file the last commit lacks is kept and named.
  it.each([
    ['a work-tree change', entry(' M', 'f'), [['git_discard', [['f'], []]]], 'Discarded f'],
    ['an untracked folder', entry('??', 'f'), [['git_discard', [[], ['f']]]], 'Discarded f'],
    ['a staged-only change', entry('M ', 'f'), [['git_unstage', ['f']], ['git_discard', [['f'], []]]], 'Discarded f'],
    ['a staged deletion', entry('D ', 'f'), [['git_unstage', ['f']], ['git_discard', [['f'], []]]], 'Discarded f'],
    ['a staged new file', entry('AM', 'f'), [['git_unstage', ['f']]],
      'Unstaged f: f is not in the last commit and stays as an untracked file'],
    ['a staged rename', entry('R ', 'f', 'old'), [['git_unstage', ['old', 'f']], ['git_discard', [['old'], []]]],
      'Unstaged f: restored old; f is not in the last commit and stays as an untracked file'],
  ])('discard of %s is confirmed first, then runs what brings it back', async (_why, row, expected, text) => {
    const { panel, changes, toasts } = setup({ git_status: () => statusOf(row), git_file_diff: () => '+x' });
    await panel.getState().open(ctx);
    await panel.getState().toggleDiff('f');
    panel.getState().askDiscard('f');
    expect(changes().filter((c) => c.cmd !== 'git_file_diff')).toEqual([]);
    await panel.getState().confirmDiscard();
    expect(changes().filter((c) => c.cmd !== 'git_file_diff').map((c) =>
      [c.cmd, c.cmd === 'git_discard' ? [c.args.tracked, c.args.untracked] : c.args.files])).toEqual(expected);
    expect(toasts).toEqual([[text, 'success']]);
    expect(panel.getState()).toMatchObject({ pendingDiscard: null, diffPath: null });
  });

  it('diffs: staged rows ask for the index, untracked ones ask nothing, empty shows "(no changes)"', async () => {
    const { panel, changes } = setup({
      git_status: () => statusOf(entry('M ', 's'), entry('??', 'u')),
      git_file_diff: (args) => (args.staged ? '' : '-never'),
    });
    await panel.getState().open(ctx);
    await panel.getState().toggleDiff('u');
    expect(panel.getState().diffText).toBe('(untracked — no diff)');
    await panel.getState().toggleDiff('s');
    expect(panel.getState()).toMatchObject({ diffPath: 's', diffText: '(no changes)' });
    expect(changes()).toEqual([{ cmd: 'git_file_diff', args: expect.objectContaining({ file: 's', staged: true }) }]);
    await panel.getState().toggleDiff('s');
    expect(panel.getState()).toMatchObject({ diffPath: null, diffText: '' });
  });

  it.each([
    ['pull', '', 'Pulled', 'success'],
    ['push', 'To /w/remote.git\n   abc..def  main -> main', 'Pushed: To /w/remote.git', 'success'],
    ['push', 'Everything up-to-date', 'Everything up-to-date', 'info'],
    ['push', 'hint: a hint first\nEverything up-to-date', 'Everything up-to-date', 'info'],
    ['pull', 'Everything up-to-date', 'Pulled: Everything up-to-date', 'success'],
    ['stash', 'Saved working directory', 'Stashed: Saved working directory', 'success'],
    ['pop', '', 'Popped stash', 'success'],
  ] as const)('%s of %j toasts %j', async (action, output, text, kind) => {
    const { panel, toasts } = setup({ [`git_${action === 'pop' ? 'stash_pop' : action}`]: () => output });
    await panel.getState().open(ctx);
    await panel.getState().runRemote(action);
    expect(toasts).toEqual([[text, kind]]);
  });

  it('creates a branch from the trimmed name and closes the menu and the field', async () => {
    const { panel, changes, toasts } = setup();
    await panel.getState().open(ctx);
    panel.getState().toggleBranchMenu();
    panel.getState().startNewBranch();
    panel.getState().setNewBranch('   ');
    await panel.getState().submitNewBranch();
    expect(changes()).toEqual([]);
    panel.getState().setNewBranch('  topic ');
    await panel.getState().submitNewBranch();
    expect(changes()[0]!.args).toMatchObject({ branch: 'topic', create: true });
    expect(toasts).toEqual([['Created topic', 'success']]);
    expect(panel.getState()).toMatchObject({ branchMenuOpen: false, newBranch: null });
  });

  it('Escape closes the new-branch field, then the pending discard, then the menu, then the panel', async () => {
    const { panel } = setup({ git_status: () => statusOf(entry(' M', 'f')) });
    await panel.getState().open(ctx);
    panel.getState().toggleBranchMenu();
    panel.getState().askDiscard('f');
    panel.getState().startNewBranch();
    const steps: unknown[] = [];
    for (let i = 0; i < 4; i++) {
      const closed = panel.getState().escape();
      const { newBranch, pendingDiscard, branchMenuOpen } = panel.getState();
      steps.push([closed, newBranch, pendingDiscard, branchMenuOpen]);
    }
    expect(steps).toEqual([[true, null, 'f', true], [true, null, null, true], [true, null, null, false], [false, null, null, false]]);
  });
});
