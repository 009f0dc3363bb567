import { describe, expect, it } from 'vitest';
import type { Block } from '../../../workspace/model/types';
import { LAUNCH_DELAY_MS, PROGRAM_DELAY_MS, PROGRAM_PATH_REFUSED, SNIPPET_DELAY_MS, startSession, type SessionStartDeps } from './sessionStart';
import { createSessionTyping } from './startQueue';
import { ZSH_SNIPPET } from './shellLines';

type Answer = unknown | ((args: Record<string, unknown>) => unknown);

// A session start against a table of native answers; timers run when the
// test says so, in order of their delay.
function harness(block: Block, answers: Record<string, Answer>) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const logs: string[] = [];
  const toasts: string[] = [];
  const timers: { ms: number; run: () => void }[] = [];
  let current: Block | undefined = { ...block };
  let unmounted = false;
  const phases: string[] = [];
  let gate: Promise<void> | null = null;
  const deps: SessionStartDeps = {
    async invoke<T>(cmd: string, args: Record<string, unknown> = {}) {
      calls.push({ cmd, args });
      if (cmd === 'pty_spawn' && gate) await gate;
      const answer = answers[cmd];
      if (answer instanceof Error) throw answer.message;
      return (typeof answer === 'function' ? answer(args) : answer ?? null) as T;
    },
    block: () => current,
    updateBlock: (patch) => { current = { ...current!, ...patch }; },
    unmounted: () => unmounted,
    openChannel: () => 'channel-ref',
    size: () => ({ cols: 80, rows: 24 }),
    onHistory: () => {},
    onOutput: () => {},
    onReady: (s) => void phases.push(`ready ${s.id} ${s.program ?? '?'}`),
    onFailed: () => void phases.push('error'),
    agentLaunch: (b) => (b.agent === 'claude' ? { line: 'claude --session-id NEW', newSessionId: 'NEW' } : { line: '' }),
    holdStart: (ptyId) => typing.holdWhileStarting(ptyId),
    after: (ms, run) => void timers.push({ ms, run }),
    toast: (m) => void toasts.push(m),
    warn: (m) => void logs.push(m),
    error: (m) => void logs.push(m),
  };
  const typing = createSessionTyping((id, data) => deps.invoke('pty_write', { id, data }));
  return {
    deps, typing, calls, logs, toasts, phases,
    block: () => current,
    unmount: () => { unmounted = true; },
    holdSpawn(): () => void {
      let release!: () => void;
      gate = new Promise((r) => { release = r; });
      return release;
    },
    // Runs the timers due by `upTo`, each once, and lets their writes land.
    async runTimers(upTo = Infinity) {
      for (const t of [...timers].sort((a, b) => a.ms - b.ms)) {
        if (t.ms > upTo) continue;
        timers.splice(timers.indexOf(t), 1);
        t.run();
      }
      await new Promise((resolve) => setTimeout(resolve, 0));
    },
    delays: () => timers.map((t) => t.ms).sort((a, b) => a - b),
    writes: () => calls.filter((c) => c.cmd === 'pty_write').map((c) => c.args.data),
    commands: () => calls.map((c) => c.cmd),
  };
}

const terminal = (fields: Partial<Block> = {}): Block => ({ id: 'b1', kind: 'terminal', title: 't', shell: 'pwsh', ...fields });

describe('startSession', () => {
  it('spawns a new session, attaches without replay, sizes it and types the snippet, launch line and program for its program', async () => {
    const h = harness(terminal({ agent: 'claude', cwd: '/home/me/app', env: { KEY: 'secret' }, runProgram: '/opt/x y/run' }),
      { pty_spawn: { id: 'p1', cols: 80, rows: 24, program: 'bash' } });
    await startSession(h.deps);
    expect(h.commands()).toEqual(['pty_spawn', 'pty_attach_stream', 'pty_resize']);
    expect(h.calls[0]!.args).toEqual({ shell: 'pwsh', cwd: '/home/me/app', distro: null, env: { KEY: 'secret' } });
    expect(h.calls[1]!.args).toEqual({ id: 'p1', channel: 'channel-ref', replay: false });
    expect(h.calls[2]!.args).toEqual({ id: 'p1', cols: 80, rows: 24 });
    expect(h.block()!.ptyId).toBe('p1');
    expect(h.phases).toEqual(['ready p1 bash']);
    expect(h.delays()).toEqual([SNIPPET_DELAY_MS, LAUNCH_DELAY_MS, PROGRAM_DELAY_MS]);
    await h.runTimers();
    expect(h.typing.isStarting('p1')).toBe(false);
    const [snippet, launch, program] = h.writes() as string[];
    expect(snippet).toMatch(/^__zarn_osc7\(\) .*clear\n$/);
    expect(launch).toBe('claude --session-id NEW\n');
    expect(program).toBe(`"/opt/x y/run"\n`);
    expect(h.block()!.agentSessionId).toBe('NEW');
  });

  it('re-attaches to a session still listed, with the replay, and types nothing', async () => {
    const h = harness(terminal({ ptyId: 'p7', agent: 'claude' }),
      { pty_list: [{ id: 'p3' }, { id: 'p7', cols: 80, rows: 24, program: 'bash' }] });
    await startSession(h.deps);
    expect(h.commands()).toEqual(['pty_list', 'pty_attach_stream', 'pty_resize']);
    expect(h.calls[1]!.args).toMatchObject({ id: 'p7', replay: true });
    expect(h.delays()).toEqual([]);
  });

  it('starts a new session when the block\'s session is gone, and learns its program from the list', async () => {
    let listed: unknown[] = [];
    const h = harness(terminal({ ptyId: 'old' }), {
      pty_list: () => listed,
      pty_spawn: () => { listed = [{ id: 'p2', cols: 80, rows: 24, program: 'zsh' }]; return 'p2'; },
    });
    await startSession(h.deps);
    expect(h.commands()).toEqual(['pty_list', 'pty_spawn', 'pty_list', 'pty_attach_stream', 'pty_resize']);
    expect(h.block()!.ptyId).toBe('p2');
    expect(h.phases).toEqual(['ready p2 zsh']);
    await h.runTimers();
    // The listed program decides the snippet: zsh's own.
    expect(h.writes()).toEqual([`${ZSH_SNIPPET}\n`]);
  });

  it('kills the session a spawn returns after the pane went away', async () => {
    const h = harness(terminal(), { pty_spawn: 'p9' });
    const release = h.holdSpawn();
    const started = startSession(h.deps);
    h.unmount();
    release();
    await started;
    expect(h.calls.slice(1).filter((c) => c.cmd !== 'pty_list')).toEqual([{ cmd: 'pty_kill', args: { id: 'p9' } }]);
    expect(h.block()!.ptyId).toBeUndefined();
  });

  it('types nothing when the pane went away before the delays ran out', async () => {
    const h = harness(terminal({ agent: 'claude', runProgram: '/bin/x' }), { pty_spawn: { id: 'p1', program: 'bash' } });
    await startSession(h.deps);
    h.unmount();
    await h.runTimers();
    expect(h.writes()).toEqual([]);
  });

  it('refuses a program path with control characters', async () => {
    const h = harness(terminal({ runProgram: '/tmp/a\nrm -rf ~' }), { pty_spawn: { id: 'p1', program: 'bash' } });
    await startSession(h.deps);
    await h.runTimers();
    expect(h.writes()).toEqual([expect.stringMatching(/^__zarn_osc7/)]);
    expect(h.toasts).toEqual([PROGRAM_PATH_REFUSED]);
  });

  it.each([
    ['spawn', { pty_spawn: new Error('spawn error: unsupported shell: secret-shell --token=abc') }, ['pty attach/spawn failed (spawn: spawn error)']],
    ['attach', { pty_spawn: 'p1', pty_attach_stream: new Error('pty not found: p1') }, ['pty attach/spawn failed (attach: pty not found)']],
    ['resize', { pty_spawn: 'p1', pty_resize: new Error('io error: x') }, ['initial resize failed']],
  ])('a failed %s is logged by its step and kind only', async (step, answers, logs) => {
    const h = harness(terminal({ env: { ANTHROPIC_AUTH_TOKEN: 'sk-secret' }, cwd: '/home/me/private' }), answers);
    await startSession(h.deps);
    expect(h.logs).toEqual(logs);
    expect(h.logs.join(' ')).not.toMatch(/secret|private|token/i);
    expect(h.phases.includes('error')).toBe(step !== 'resize');
  });

  // The user's keys, a wizard's command, a task: whatever is sent while the
  // session starts, and whenever in the start it is sent.
  it.each([
    ['before the snippet', 0],
    ['between the snippet and the launch line', SNIPPET_DELAY_MS],
    ['between the launch line and the program', LAUNCH_DELAY_MS],
  ])('text sent %s follows all start-up lines, in order and whole', async (_when, at) => {
    const h = harness(terminal({ agent: 'claude', runProgram: '/bin/x' }), { pty_spawn: { id: 'p1', program: 'bash' } });
    await startSession(h.deps);
    await h.runTimers(at);
    const sent = [h.typing.typeIntoSession('p1', 'echo "dom=$((20+'), h.typing.typeIntoSession('p1', '3))"\r'), h.typing.typeIntoSession('p1', 'touch x\r')];
    await h.runTimers();
    await Promise.all(sent);
    expect(h.writes()).toEqual([
      expect.stringMatching(/^__zarn_osc7.*clear\n$/), 'claude --session-id NEW\n', '/bin/x\n',
      'echo "dom=$((20+', '3))"\r', 'touch x\r',
    ]);
  });

  it('a plain shell lets the held text go right after its snippet', async () => {
    const h = harness(terminal(), { pty_spawn: { id: 'p2', program: 'bash' } });
    await startSession(h.deps);
    const sent = h.typing.typeIntoSession('p2', 'ls\r');
    await h.runTimers(SNIPPET_DELAY_MS);
    await sent;
    expect(h.writes()).toEqual([expect.stringMatching(/^__zarn_osc7/), 'ls\r']);
  });

  it('a pane that went away before its start-up lines lets the held text go without them', async () => {
    const h = harness(terminal({ agent: 'claude' }), { pty_spawn: { id: 'p3', program: 'bash' } });
    await startSession(h.deps);
    const sent = h.typing.typeIntoSession('p3', 'ls\r');
    h.unmount();
    await h.runTimers();
    await sent;
    expect(h.writes()).toEqual(['ls\r']);
  });

  it('text that cannot be written is refused with the reason, and the next piece still goes', async () => {
    const h = harness(terminal(), { pty_spawn: { id: 'p4', program: 'bash' }, pty_write: (a: Record<string, unknown>) => {
      if (a.data === 'bad\r') throw 'io error: Input/output error (os error 5)';
      return null;
    } });
    await startSession(h.deps);
    const bad = h.typing.typeIntoSession('p4', 'bad\r').then(() => 'written', (e: unknown) => e);
    const good = h.typing.typeIntoSession('p4', 'good\r');
    await h.runTimers();
    expect(await bad).toBe('io error: Input/output error (os error 5)');
    await good;
    expect(h.writes()).toEqual([expect.stringMatching(/^__zarn_osc7/), 'bad\r', 'good\r']);
  });
});
