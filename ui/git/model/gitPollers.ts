// The two shared pollers of a pane's folder: its git branch every 4 s and
// whether it holds a CMake project every 15 s.

import { createPollerRegistry, type PaneLocation, type PollerRegistry, type Timers } from '../../base/model/pollerRegistry';
import type { CommandName } from '../../ipc/commands';

export const BRANCH_POLL_MS = 4000;
export const CMAKE_POLL_MS = 15_000;

export interface PollerEnv {
  invoke(cmd: CommandName, args: Record<string, unknown>): Promise<unknown>;
  hidden(): boolean;
  onVisible(listener: () => void): () => void;
  timers: Timers;
}

const locationArgs = (l: PaneLocation) => ({ path: l.cwd, shell: l.shell ?? null, distro: l.distro ?? null });

export const createBranchPoller = (env: PollerEnv): PollerRegistry<string | null> =>
  createPollerRegistry<string | null>({
    ...env,
    intervalMs: BRANCH_POLL_MS,
    initial: null,
    fetch: (l) => env.invoke('git_branch', locationArgs(l)).then((b) => (typeof b === 'string' && b !== '' ? b : null)),
  });

export const createCmakePoller = (env: PollerEnv): PollerRegistry<boolean> =>
  createPollerRegistry<boolean>({
    ...env,
    intervalMs: CMAKE_POLL_MS,
    initial: false,
    fetch: (l) => env.invoke('detect_cmake', locationArgs(l)).then((present) => present === true),
  });
