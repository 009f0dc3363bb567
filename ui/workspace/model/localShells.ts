// What a terminal really runs here, so every label names it: the user's own
// shell (its program name, from $SHELL or bash), a real PowerShell only where
// pwsh is on the PATH, and the WSL distributions (there are none on Linux).
// Records keep the shell kind they were made with: a "pwsh", "cmd", "wsl" or
// "powershell" record from an earlier version opens the user's shell (pwsh
// where it exists), and is named so.

import { createStore } from 'zustand/vanilla';
import type { BlockCreation } from './types';

export interface LocalShells {
  // The program name of the user's shell: "bash", "zsh", "fish"…
  local: string;
  // A pwsh is on the PATH: "pwsh" records run it and PowerShell is offered.
  pwsh: boolean;
  // What wsl_list answered: WSL choices appear only with one at least.
  distros: readonly string[];
}

export const LOCAL_SHELL_KIND = 'local';
const NAMED_KINDS = new Set(['sh', 'bash', 'zsh', 'fish']);

export const localShells = createStore<LocalShells & { set(shells: Partial<LocalShells>): void }>()((set) => ({
  local: 'bash',
  pwsh: false,
  distros: [],
  set: (shells) => set(shells),
}));

export const currentShells = (): LocalShells => localShells.getState();

// The native answer of local_shells, or nothing when it is not one.
export function asLocalShells(answer: unknown): Pick<LocalShells, 'local' | 'pwsh'> | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { local, pwsh } = answer as Record<string, unknown>;
  if (typeof local !== 'string' || local.trim() === '') return null;
  return { local, pwsh: pwsh === true };
}

// The program a record of this shell kind starts, by the program's rule.
export function shellProgram(kind: string | undefined, shells: Pick<LocalShells, 'local' | 'pwsh'> = currentShells()): string {
  if (kind !== undefined && NAMED_KINDS.has(kind)) return kind;
  if (kind === 'pwsh' && shells.pwsh) return 'pwsh';
  return shells.local;
}

export const hasWsl = (shells: Pick<LocalShells, 'distros'> = currentShells()): boolean => shells.distros.length > 0;

// A "wsl" record runs inside WSL only where there is a distribution; without
// one it runs the user's shell here, and a path typed into it is this
// machine's as it stands (a backslash is part of a name, not a separator).
export const runsInWsl = (block: { shell?: string }, shells: Pick<LocalShells, 'distros'> = currentShells()): boolean =>
  block.shell === 'wsl' && hasWsl(shells);

// A new terminal running the user's shell, and one running pwsh.
export function localShellRecord(shells: Pick<LocalShells, 'local'> = currentShells()): BlockCreation {
  return { kind: 'terminal', shell: LOCAL_SHELL_KIND, shellLabel: shells.local, title: shells.local };
}

export const PWSH_RECORD: BlockCreation = { kind: 'terminal', shell: 'pwsh', shellLabel: 'pwsh', title: 'pwsh' };
