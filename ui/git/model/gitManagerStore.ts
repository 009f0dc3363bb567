// Which pane's repository the git manager panel shows: set by the header's
// branch badge, cleared by the panel's close. The panel is shown while
// `ctx` is set. Not persisted.

import { createStore } from 'zustand/vanilla';
import type { GitContext } from './gitTypes';

export interface GitManagerState {
  ctx: GitContext | null;
  open(ctx: GitContext): void;
  close(): void;
}

export const createGitManagerStore = () =>
  createStore<GitManagerState>()((set) => ({
    ctx: null,
    open: (ctx) => set({ ctx: { ...ctx } }),
    close: () => set({ ctx: null }),
  }));
