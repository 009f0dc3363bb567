// The git manager panel's state and actions, apart from its drawing: the
// refresh of status, log and branches, the selection, diffs, commit,
// discard, branches, and the remote and stash buttons. Every action that
// changes the repository marks the panel busy first, synchronously, and
// refuses to start while it is busy, so a second click never runs it twice.
// Answers that belong to an earlier opening or an older refresh are dropped.

import { createStore } from 'zustand/vanilla';
import { isStaged, isUntracked, selectionAfter } from './changeRows';
import { discardedText, planDiscard } from './discardPlan';
import { NO_MESSAGE, leftUnstagedText, outcomeText, planCommit } from './commitPlan';
import type { GitBranches, GitContext, GitLogEntry, GitStatus, GitStatusEntry } from './gitTypes';
import type { CommandName } from '../../ipc/commands';

export type ToastKind = 'info' | 'success' | 'error';

export interface GitPanelDeps {
  invoke(cmd: CommandName, args: Record<string, unknown>): Promise<unknown>;
  toast(message: string, kind: ToastKind): void;
  errorText(e: unknown): string;
}

export type RemoteAction = 'pull' | 'push' | 'stash' | 'pop';

export const REMOTE_ACTIONS: Record<RemoteAction, { command: CommandName; label: string; button: string }> = {
  pull: { command: 'git_pull', label: 'Pulled', button: '↓ Pull' },
  push: { command: 'git_push', label: 'Pushed', button: '↑ Push' },
  stash: { command: 'git_stash', label: 'Stashed', button: 'Stash' },
  pop: { command: 'git_stash_pop', label: 'Popped stash', button: 'Pop' },
};

// What git push says (on standard error, which the push answers with) when
// there was nothing to send: said as such, not as a push.
export const UP_TO_DATE = 'Everything up-to-date';
const saysUpToDate = (output: unknown): boolean =>
  typeof output === 'string' && output.split('\n').some((line) => line.trim() === UP_TO_DATE);

export const UNTRACKED_DIFF = '(untracked — no diff)';
export const EMPTY_DIFF = '(no changes)';

export interface GitPanelState {
  ctx: GitContext | null;
  status: GitStatus | null;
  log: GitLogEntry[];
  branches: GitBranches | null;
  message: string;
  selected: Set<string>;
  diffPath: string | null;
  diffText: string;
  busy: boolean;
  error: string | null;
  // Said in the panel after a commit that had to unstage rows for good.
  notice: string | null;
  pendingDiscard: string | null;
  branchMenuOpen: boolean;
  newBranch: string | null;

  open(ctx: GitContext): Promise<void>;
  refresh(): Promise<void>;
  setMessage(message: string): void;
  toggleSelected(path: string): void;
  selectAll(all: boolean): void;
  toggleDiff(path: string): Promise<void>;
  commit(): Promise<void>;
  askDiscard(path: string): void;
  cancelDiscard(): void;
  confirmDiscard(): Promise<void>;
  toggleBranchMenu(): void;
  startNewBranch(): void;
  setNewBranch(name: string): void;
  submitNewBranch(): Promise<void>;
  checkout(branch: string, create: boolean): Promise<void>;
  runRemote(action: RemoteAction): Promise<void>;
  // Closes the innermost open part; false when nothing was open but the
  // panel itself.
  escape(): boolean;
}

export function createGitPanel(deps: GitPanelDeps) {
  let refreshSeq = 0;
  let diffSeq = 0;

  return createStore<GitPanelState>()((set, get) => {
    // Calls carry the panel's location; a rejection becomes an error toast
    // unless quiet, and is passed on as its text.
    const call = async <T>(ctx: GitContext, cmd: CommandName, args: Record<string, unknown> = {}, quiet = false): Promise<T> => {
      try {
        return (await deps.invoke(cmd, { path: ctx.cwd, shell: ctx.shell, distro: ctx.distro ?? null, ...args })) as T;
      } catch (e) {
        const text = deps.errorText(e);
        if (!quiet) deps.toast(text, 'error');
        throw text;
      }
    };

    // Runs a repository-changing action unless one runs already; busy ends
    // in every case.
    const busyAction = async (run: (ctx: GitContext) => Promise<void>): Promise<void> => {
      const { ctx, busy } = get();
      if (!ctx || busy) return;
      set({ busy: true });
      try {
        await run(ctx);
      } catch {
        // Already shown as a toast by the call that failed.
      } finally {
        set({ busy: false });
      }
    };

    const current = (ctx: GitContext) => get().ctx === ctx;
    const entryOf = (path: string): GitStatusEntry | undefined => get().status?.files.find((e) => e.path === path);

    const refresh = async (): Promise<void> => {
      const ctx = get().ctx;
      if (!ctx) return;
      const seq = ++refreshSeq;
      set({ error: null });
      try {
        const [status, log, branches] = await Promise.all([
          call<GitStatus>(ctx, 'git_status', {}, true),
          call<GitLogEntry[]>(ctx, 'git_log', { limit: 20 }, true),
          call<GitBranches>(ctx, 'git_branches', {}, true),
        ]);
        if (seq !== refreshSeq || !current(ctx)) return;
        set({ status, log, branches, selected: selectionAfter(status, get().selected) });
      } catch (e) {
        if (seq !== refreshSeq || !current(ctx)) return;
        set({ error: typeof e === 'string' ? e : deps.errorText(e) });
      }
    };

    return {
      ctx: null,
      status: null,
      log: [],
      branches: null,
      message: '',
      selected: new Set(),
      diffPath: null,
      diffText: '',
      busy: false,
      error: null,
      notice: null,
      pendingDiscard: null,
      branchMenuOpen: false,
      newBranch: null,

      open(ctx) {
        // Another folder's rows and ticks would be acted on in this one.
        const before = get().ctx;
        const sameFolder = before !== null && before.cwd === ctx.cwd && before.shell === ctx.shell && (before.distro ?? null) === (ctx.distro ?? null);
        const kept = sameFolder ? {} : { status: null, log: [], branches: null, selected: new Set<string>(), error: null };
        set({ ...kept, ctx, message: '', diffPath: null, diffText: '', pendingDiscard: null, branchMenuOpen: false, newBranch: null, notice: null });
        return refresh();
      },
      refresh,
      setMessage: (message) => set({ message }),
      toggleSelected(path) {
        const selected = new Set(get().selected);
        if (!selected.delete(path)) selected.add(path);
        set({ selected });
      },
      selectAll(all) {
        set({ selected: all ? new Set(get().status?.files.map((e) => e.path) ?? []) : new Set() });
      },

      async toggleDiff(path) {
        const { ctx, diffPath } = get();
        const seq = ++diffSeq;
        if (diffPath === path) return set({ diffPath: null, diffText: '' });
        const entry = entryOf(path);
        if (!ctx || !entry) return;
        if (isUntracked(entry)) return set({ diffPath: path, diffText: UNTRACKED_DIFF });
        set({ diffPath: path, diffText: '' });
        try {
          const text = await call<string>(ctx, 'git_file_diff', { file: path, staged: isStaged(entry) });
          if (seq !== diffSeq || !current(ctx)) return;
          set({ diffText: typeof text === 'string' && text !== '' ? text : EMPTY_DIFF });
        } catch {
          // Shown as a toast; the diff stays empty.
        }
      },

      async commit() {
        const { message, busy, ctx } = get();
        if (!ctx || busy) return;
        if (message.trim() === '') return deps.toast(NO_MESSAGE, 'error');
        await busyAction(async (ctx) => {
          // The index as it is now: a file staged in a terminal since the
          // last refresh must not slip into the commit unticked.
          const status = await call<GitStatus>(ctx, 'git_status');
          if (current(ctx)) set({ status });
          const plan = planCommit(message, status, get().selected);
          if (!plan.ok) return deps.toast(plan.error, 'error');
          if (plan.unstage.length > 0) await call(ctx, 'git_unstage', { files: plan.unstage });
          const notice = plan.leftUnstaged.length > 0 ? leftUnstagedText(plan.leftUnstaged) : null;
          try {
            await call(ctx, 'git_commit', { message, files: plan.files });
          } finally {
            // The rows left out go back into the index whatever the commit did.
            if (plan.restage.length > 0) await call(ctx, 'git_stage', { files: plan.restage }).catch(() => {});
            if (current(ctx)) set({ notice });
          }
          deps.toast('Committed', 'success');
          if (current(ctx)) set({ message: '' });
          await refresh();
        });
      },

      askDiscard: (path) => set({ pendingDiscard: path }),
      cancelDiscard: () => set({ pendingDiscard: null }),
      async confirmDiscard() {
        const path = get().pendingDiscard;
        const entry = path === null ? undefined : entryOf(path);
        if (path === null || !entry) return;
        await busyAction(async (ctx) => {
          const plan = planDiscard(entry);
          if (plan.unstage.length > 0) await call(ctx, 'git_unstage', { files: plan.unstage });
          if (plan.tracked.length > 0 || plan.untracked.length > 0) {
            await call(ctx, 'git_discard', { tracked: plan.tracked, untracked: plan.untracked });
          }
          deps.toast(discardedText(path, plan), 'success');
          if (current(ctx)) {
            set({ pendingDiscard: null });
            if (get().diffPath === path) set({ diffPath: null, diffText: '' });
          }
          await refresh();
        });
      },

      toggleBranchMenu: () => set({ branchMenuOpen: !get().branchMenuOpen }),
      startNewBranch: () => set({ newBranch: '' }),
      setNewBranch: (newBranch) => set({ newBranch }),
      async submitNewBranch() {
        const name = (get().newBranch ?? '').trim();
        if (name === '') return;
        await get().checkout(name, true);
      },
      async checkout(branch, create) {
        await busyAction(async (ctx) => {
          await call(ctx, 'git_checkout', { branch, create });
          deps.toast(`${create ? 'Created ' : 'Switched to '}${branch}`, 'success');
          if (current(ctx)) set({ branchMenuOpen: false, newBranch: null });
          await refresh();
        });
      },

      async runRemote(action) {
        const { command, label } = REMOTE_ACTIONS[action];
        await busyAction(async (ctx) => {
          const output = await call(ctx, command);
          if (action === 'push' && saysUpToDate(output)) deps.toast(UP_TO_DATE, 'info');
          else deps.toast(outcomeText(label, output), 'success');
          await refresh();
        });
      },

      escape() {
        const { newBranch, pendingDiscard, branchMenuOpen } = get();
        if (newBranch !== null) set({ newBranch: null });
        else if (pendingDiscard !== null) set({ pendingDiscard: null });
        else if (branchMenuOpen) set({ branchMenuOpen: false });
        else return false;
        return true;
      },
    };
  });
}
