// The records the native git commands answer with.

export interface GitStatusEntry {
  index: string;
  worktree: string;
  path: string;
  // The source path of a rename or copy.
  from?: string;
}

export interface GitStatus {
  branch: string | null;
  upstream: string | null;
  ahead: number;
  behind: number;
  files: GitStatusEntry[];
}

export interface GitLogEntry { hash: string; subject: string; author: string; rel_date: string }

export interface GitBranches { current: string | null; branches: string[] }

// What the panel is opened on: a terminal pane's folder and its branch.
export interface GitContext {
  blockId: string;
  cwd: string;
  shell: string;
  distro: string | null | undefined;
  branch: string | null;
}
