// The git branch of the folders terminal panes sit in: one `git_branch`
// poll per folder every 4 s however many panes watch it, and none while
// the page is hidden.

export const BRANCH_POLL_MS = 4000;

export interface BranchKey { path: string; shell?: string; distro?: string }

type Listener = (branch: string | null) => void;

interface Watch { key: BranchKey; listeners: Set<Listener>; branch: string | null; timer: ReturnType<typeof setInterval> | null }

export interface BranchPollerDeps {
  gitBranch(key: BranchKey): Promise<string | null>;
  hidden(): boolean;
}

export function createBranchPoller(deps: BranchPollerDeps) {
  const watches = new Map<string, Watch>();

  const poll = (watch: Watch) => {
    if (deps.hidden()) return;
    deps.gitBranch(watch.key).then(
      (branch) => {
        const next = typeof branch === 'string' && branch !== '' ? branch : null;
        if (next === watch.branch) return;
        watch.branch = next;
        watch.listeners.forEach((l) => l(next));
      },
      () => {},
    );
  };

  return {
    watch(key: BranchKey, listener: Listener): () => void {
      const id = JSON.stringify([key.path, key.shell ?? '', key.distro ?? '']);
      let watch = watches.get(id);
      if (!watch) {
        watch = { key, listeners: new Set(), branch: null, timer: null };
        watches.set(id, watch);
        const w = watch;
        w.timer = setInterval(() => poll(w), BRANCH_POLL_MS);
        poll(w);
      } else if (watch.branch !== null) {
        listener(watch.branch);
      }
      watch.listeners.add(listener);
      const w = watch;
      return () => {
        w.listeners.delete(listener);
        if (w.listeners.size > 0) return;
        if (w.timer) clearInterval(w.timer);
        watches.delete(id);
      };
    },
  };
}
