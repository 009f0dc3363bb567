// What the pane launcher hands back (a pick) and how a pick becomes the
// creation record of a new pane; and the pick that copies an existing pane,
// used by "Split right" and "Split down". A terminal's copy starts a plain
// shell in the same place: it never carries the agent along.

import { LOCAL_SHELL_KIND, shellProgram } from './localShells';
import type { Block, BlockCreation } from './types';

type Env = Record<string, string> | undefined;

export type LauncherPick =
  | { type: 'web'; url?: string; title?: string }
  | { type: 'media'; src?: string; title?: string }
  | { type: 'extension'; extId?: string; title?: string }
  | { type: 'tasks'; title?: string; fleet?: boolean }
  | { type: 'code'; title?: string }
  | { type: 'debug'; title?: string; program?: string; cwd?: string }
  | { type: 'runexe'; program?: string; cwd?: string; title?: string }
  | { type: 'console'; title?: string; agent?: string; env?: Env; provider?: string }
  | { type: 'wsl'; distro?: string; cwd?: string; title?: string; agent?: string; dangerous?: boolean; color?: string; env?: Env; provider?: string }
  | { type: 'windows'; shell?: string; cwd?: string; title?: string; agent?: string; dangerous?: boolean; color?: string; env?: Env; provider?: string };

// Drops members that are undefined, so a record never names a field it
// does not set.
function defined<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, v]) => v !== undefined)) as T;
}

export function creationFromPick(pick: LauncherPick): BlockCreation {
  switch (pick.type) {
    case 'web': return defined({ kind: 'web', url: pick.url, title: pick.title });
    case 'media': return defined({ kind: 'media', src: pick.src, title: pick.title });
    case 'extension': return defined({ kind: 'extension', extId: pick.extId, title: pick.title });
    case 'tasks': return defined({ kind: 'tasks', title: pick.title, fleet: pick.fleet });
    case 'code': return defined({ kind: 'code', title: pick.title });
    case 'debug': return defined({ kind: 'debug', title: pick.title, program: pick.program, cwd: pick.cwd });
    case 'runexe':
      return defined({ kind: 'terminal', shell: LOCAL_SHELL_KIND, shellLabel: shellProgram(LOCAL_SHELL_KIND), cwd: pick.cwd, title: pick.title, runProgram: pick.program });
    case 'console':
      return defined({ kind: 'console', shell: LOCAL_SHELL_KIND, shellLabel: shellProgram(LOCAL_SHELL_KIND), title: pick.title, agent: pick.agent, env: pick.env, provider: pick.provider });
    case 'wsl':
      return defined({
        kind: 'terminal', shell: 'wsl', shellLabel: shellProgram('wsl'), distro: pick.distro, cwd: pick.cwd, title: pick.title,
        agent: pick.agent, dangerous: pick.dangerous, color: pick.color, env: pick.env, provider: pick.provider,
      });
    case 'windows':
      return defined({
        kind: 'terminal', shell: pick.shell, shellLabel: shellProgram(pick.shell), cwd: pick.cwd, title: pick.title,
        agent: pick.agent, dangerous: pick.dangerous, color: pick.color, env: pick.env, provider: pick.provider,
      });
  }
}

export function copyOfPane(block: Block, defaultDistro: string): LauncherPick {
  switch (block.kind) {
    case 'web': return { type: 'web', url: block.url, title: block.title };
    case 'media': return { type: 'media', src: block.src, title: block.title };
    case 'extension': return { type: 'extension', extId: block.extId, title: block.title };
    case 'tasks': return { type: 'tasks', title: block.title, fleet: block.fleet };
    case 'code': return { type: 'code', title: block.title };
    case 'debug': return { type: 'debug', title: block.title, program: block.program, cwd: block.cwd };
    case 'console': return { type: 'console', title: block.title, agent: block.agent, env: block.env, provider: block.provider };
    case 'terminal':
      if (block.shell === 'wsl') {
        return {
          type: 'wsl', distro: block.distro || defaultDistro, cwd: block.cwd, title: block.title,
          color: block.color, env: block.env, provider: block.provider,
        };
      }
      return { type: 'windows', shell: block.shell, cwd: block.cwd, title: block.title, color: block.color, env: block.env, provider: block.provider };
  }
}
