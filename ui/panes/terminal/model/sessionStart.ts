// Joining a terminal block to its session: re-attach when the session still
// runs (its scrollback is replayed by the attach itself, so nothing shows
// twice), else start one; then size it and, for a new session only, type the
// shell snippet, the agent's launch line and the block's program. A new
// session holds whatever else is sent to it until those lines are typed.
// Every wait is followed by a look at whether the pane is still there.

import type { Block, BlockPatch } from '../../../workspace/model/types';
import type { AgentLaunch } from './agentLaunch';
import { programLine, snippetFor, lineEndFor } from './shellLines';
import type { CommandName } from '../../../ipc/commands';
import type { StartQueue } from './startQueue';

export interface PtyInfo { id: string; program?: string }

export const SNIPPET_DELAY_MS = 700;
export const LAUNCH_DELAY_MS = 1100;
export const PROGRAM_DELAY_MS = 1200;

export const PROGRAM_PATH_REFUSED = 'Program path holds control characters — not typed';

export interface SessionStartDeps {
  invoke<T>(cmd: CommandName, args?: Record<string, unknown>): Promise<T>;
  // The block as the store has it now (undefined once it left the model).
  block(): Block | undefined;
  updateBlock(patch: BlockPatch): void;
  unmounted(): boolean;
  // Opens the channel the session's output bytes arrive on; the value goes
  // into the attach call as its `channel` argument.
  openChannel(onMessage: (data: Uint8Array) => void): unknown;
  size(): { cols: number; rows: number };
  // The replayed scrollback of a re-attach, and the live output after it.
  onHistory(data: Uint8Array): void;
  onOutput(data: Uint8Array): void;
  onReady(session: PtyInfo): void;
  onFailed(): void;
  agentLaunch(block: Block): AgentLaunch;
  // Opens the new session's start queue (see startQueue.ts).
  holdStart(ptyId: string): StartQueue;
  after(ms: number, run: () => void): void;
  toast(message: string): void;
  warn(message: string): void;
  error(message: string): void;
}

// `pty_spawn` answers with the id, or with the session's record.
function ptyInfoOf(answer: unknown): PtyInfo {
  if (typeof answer === 'string') return { id: answer };
  if (answer && typeof answer === 'object' && typeof (answer as PtyInfo).id === 'string') {
    const { id, program } = answer as PtyInfo;
    return typeof program === 'string' ? { id, program } : { id };
  }
  throw new Error('pty_spawn gave no session id');
}

// The running session with that id; null when it is gone. When the list
// cannot be read the attach itself will tell.
async function runningSession(deps: SessionStartDeps, id: string): Promise<PtyInfo | null> {
  let list: unknown;
  try {
    list = await deps.invoke<unknown>('pty_list');
  } catch {
    return { id };
  }
  if (!Array.isArray(list)) return { id };
  const entry = list.find((e) => e && typeof e === 'object' && (e as PtyInfo).id === id) as PtyInfo | undefined;
  return entry ? ptyInfoOf(entry) : null;
}

// Failure texts name the step and the error's kind only: the spawn's
// arguments (its environment holds provider keys) never reach the log.
const errorKind = (e: unknown): string => {
  const text = typeof e === 'string' ? e : e instanceof Error ? e.message : '';
  return text.split(':')[0]!.slice(0, 40);
};

export async function startSession(deps: SessionStartDeps): Promise<void> {
  const block = deps.block();
  if (!block) return;
  let session: PtyInfo | null = null;
  let fresh = false;
  let queue: StartQueue | null = null;
  try {
    if (block.ptyId) session = await runningSession(deps, block.ptyId);
    if (deps.unmounted()) return;
    if (!session) {
      fresh = true;
      const answer = await deps.invoke<unknown>('pty_spawn', {
        shell: block.shell ?? 'pwsh', cwd: block.cwd ?? null, distro: block.distro ?? null, env: block.env ?? null,
      });
      session = ptyInfoOf(answer);
      // The list names the program that really started when the spawn's
      // answer does not.
      if (session.program === undefined) session = (await runningSession(deps, session.id)) ?? session;
      if (deps.unmounted()) {
        deps.invoke('pty_kill', { id: session.id }).catch(() => {});
        return;
      }
      queue = deps.holdStart(session.id);
      deps.updateBlock({ ptyId: session.id });
    }
  } catch (e) {
    queue?.release();
    deps.error(`pty attach/spawn failed (spawn: ${errorKind(e)})`);
    deps.onFailed();
    return;
  }

  const { id } = session;
  deps.onReady(session);
  // Until the attach answers, what arrives is the replayed history.
  let live = fresh;
  const channel = deps.openChannel((data) => (live ? deps.onOutput(data) : deps.onHistory(data)));
  try {
    await deps.invoke('pty_attach_stream', { id, channel, replay: !fresh });
  } catch (e) {
    queue?.release();
    deps.error(`pty attach/spawn failed (attach: ${errorKind(e)})`);
    deps.onFailed();
    return;
  }
  live = true;
  if (deps.unmounted()) return void queue?.release();

  try {
    await deps.invoke('pty_resize', { id, ...deps.size() });
  } catch {
    deps.warn('initial resize failed');
  }
  if (!queue) return;
  if (deps.unmounted()) return queue.release();
  typeStartLines(deps, session, queue);
}

// The start-up lines at their delays; the held text follows the last one
// the block has. A pane that goes away meanwhile lets the held text go at
// once (its session lives on without the lines still to come).
function typeStartLines(deps: SessionStartDeps, session: PtyInfo, queue: StartQueue): void {
  const type = (data: string) => {
    if (data) queue.own(data).catch(() => {});
  };
  const lineEnd = (block: Block) => (session.program ? lineEndFor(session.program) : block.shell === 'wsl' ? '\n' : '\r');
  const start = deps.block();
  const lastDelay = start?.runProgram ? PROGRAM_DELAY_MS : start?.agent ? LAUNCH_DELAY_MS : SNIPPET_DELAY_MS;
  const step = (ms: number, run: () => void) => deps.after(ms, () => {
    if (deps.unmounted()) return queue.release();
    run();
    if (ms === lastDelay) queue.release();
  });

  step(SNIPPET_DELAY_MS, () => type(snippetFor(session.program)));
  step(LAUNCH_DELAY_MS, () => {
    const block = deps.block();
    if (!block) return;
    const launch = deps.agentLaunch(block);
    if (launch.newSessionId) deps.updateBlock({ agentSessionId: launch.newSessionId });
    if (launch.line) type(launch.line + lineEnd(block));
  });
  step(PROGRAM_DELAY_MS, () => {
    const block = deps.block();
    if (!block?.runProgram) return;
    const line = programLine(block.runProgram, session.program);
    if (line === null) deps.toast(PROGRAM_PATH_REFUSED);
    else type(line);
  });
}
