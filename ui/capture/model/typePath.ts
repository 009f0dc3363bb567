// Typing a capture's path at a terminal's prompt, so that an agent CLI in it
// reads the image: the pane is found among all workspaces, the path is
// quoted for its shell and pasted with one blank after it. A pane still
// starting is waited for (up to 15 s) by typePathWhenReady.

import type { StoreApi } from 'zustand/vanilla';
import { activeOf, workspaceOfBlock, type WorkspaceState } from '../../workspace/model/workspaceStore';
import type { Block } from '../../workspace/model/types';
import { runsInWsl } from '../../workspace/model/localShells';
import { hasControlCharacters, shellPathText } from '../../base/model/shellPathText';
import { realTimers, type Timers } from '../../base/model/timers';

export const READY_WAIT_MS = 15_000;

// A write the session refused carries its reason.
export type Typed = 'typed' | 'no-terminal' | 'untypeable' | { refused: string };

export interface TypingDeps {
  workspaces: StoreApi<WorkspaceState>;
  // Pastes the text into the pane's session (panes/terminal/model/paste.ts);
  // settles once written, or with the reason it was not.
  paste(blockId: string, ptyId: string, text: string): Promise<void>;
  // The program a pane's session runs, when known: its quotes are used.
  programOf?(blockId: string): string | undefined;
  timers?: Timers;
}

const isTypingKind = (b: Block | undefined): b is Block => b?.kind === 'terminal' || b?.kind === 'console';

export const findPane = (workspaces: StoreApi<WorkspaceState>, blockId: string): Block | undefined =>
  workspaceOfBlock(workspaces.getState().workspaces, blockId)?.blocks[blockId];

// The text typed for `path` into `block` (without the trailing blank).
export function typedPathText(block: Pick<Block, 'kind' | 'shell'> | undefined, path: string, program?: string): string {
  const wsl = (block?.kind === 'terminal' || block?.kind === 'console') && runsInWsl(block);
  return shellPathText(path, program, wsl);
}

const reasonOf = (e: unknown): string =>
  (typeof e === 'string' ? e : e instanceof Error ? e.message : '') || 'the terminal refused it';

export function typePath(deps: TypingDeps, blockId: string, path: string): Promise<Typed> {
  const block = findPane(deps.workspaces, blockId);
  if (!isTypingKind(block) || !block.ptyId) return Promise.resolve('no-terminal');
  // A line feed or an escape would act as typed keys whatever the quotes.
  if (path === '' || hasControlCharacters(path)) return Promise.resolve('untypeable');
  const data = `${typedPathText(block, path, deps.programOf?.(blockId))} `;
  return deps.paste(blockId, block.ptyId, data).then(
    (): Typed => 'typed',
    (e: unknown): Typed => ({ refused: reasonOf(e) }),
  );
}

// Resolves once: typed now, or when the pane gets its session, or 'no-terminal'
// when it disappears or the wait runs out.
export function typePathWhenReady(deps: TypingDeps, blockId: string, path: string): Promise<Typed> {
  const block = findPane(deps.workspaces, blockId);
  if (!isTypingKind(block) || block.ptyId) return typePath(deps, blockId, path);
  const timers = deps.timers ?? realTimers;
  return new Promise<Typed>((resolve) => {
    let done = false;
    const finish = (result: Typed | Promise<Typed>) => {
      if (done) return;
      done = true;
      unsubscribe();
      timers.clearTimeout(timer);
      resolve(result);
    };
    const unsubscribe = deps.workspaces.subscribe(() => {
      const block = findPane(deps.workspaces, blockId);
      if (!isTypingKind(block)) finish('no-terminal');
      else if (block.ptyId) finish(typePath(deps, blockId, path));
    });
    const timer = timers.setTimeout(() => finish('no-terminal'), READY_WAIT_MS);
  });
}

// Terminal panes with a live session in the active workspace, in its block order.
export function liveTerminalPanes(workspaces: StoreApi<WorkspaceState>): Block[] {
  return Object.values(activeOf(workspaces.getState()).blocks).filter((b) => b.kind === 'terminal' && !!b.ptyId);
}
