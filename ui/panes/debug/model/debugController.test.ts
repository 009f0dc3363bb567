import { describe, expect, it } from 'vitest';
import { DebugController } from './debugController';
import type { DapBus } from './dapClient';
import type { Breakpoints } from './launch';

// An adapter behind the fake bridge that answers every request at once
// (scripted bodies per command) and lets the test emit events.
function scriptedAdapter(bodies: Record<string, unknown> = {}, failing: string[] = []) {
  const requests: { command: string; arguments?: any }[] = [];
  const starts: Record<string, unknown>[] = [];
  const listeners = new Map<string, (e: { payload: unknown }) => void>();
  const emit = (event: string, payload: unknown) => listeners.get(event)?.({ payload });
  const bus: DapBus = {
    async invoke<T>(cmd: string, args?: Record<string, unknown>) {
      if (cmd === 'dap_find_adapter') return { kind: 'lldb-dap', command: '/usr/bin/lldb-dap-19', args: [], transport: 'stdio', source: 'PATH' } as T;
      if (cmd === 'dap_start') { starts.push(args!); return 's1' as T; }
      if (cmd === 'dap_send') {
        const m = args!.message as { seq: number; command: string; arguments?: unknown };
        requests.push({ command: m.command, arguments: m.arguments });
        const success = !failing.includes(m.command);
        queueMicrotask(() => emit('debug:s1:message', {
          type: 'response', request_seq: m.seq, command: m.command, success, message: '', body: bodies[m.command] ?? {},
        }));
      }
      return null as T;
    },
    async listen(event, handler) {
      listeners.set(event, handler as (e: { payload: unknown }) => void);
      return () => void listeners.delete(event);
    },
  };
  return { bus, requests, starts, emit };
}

const flush = () => new Promise((r) => setTimeout(r, 0));

function controllerWith(adapter: ReturnType<typeof scriptedAdapter>, table: Breakpoints = {}) {
  let breakpoints = table;
  const toasts: string[] = [];
  const controller = new DebugController({
    bus: adapter.bus,
    readFile: async (path) => ({ text: `// ${path}`, binary: false, too_large: false }),
    toast: (m) => void toasts.push(m),
    breakpoints: () => breakpoints,
    setBreakpoints: (t) => { breakpoints = t; },
    nextFrame: (run) => queueMicrotask(run),
  });
  return { controller, toasts, breakpoints: () => breakpoints };
}

describe('debugger pane behaviour', () => {
  it('launches, sends breakpoints on "initialized", and on a stop without a thread shows thread 1\'s stack and variables', async () => {
    const adapter = scriptedAdapter({
      stackTrace: { stackFrames: [{ id: 7, name: 'add', line: 6, source: { path: '/w/a.c', name: 'a.c' } }] },
      scopes: { scopes: [{ name: 'Locals', variablesReference: 11 }, { name: 'Registers', variablesReference: 12, expensive: true }] },
      variables: { variables: [{ name: 'sum', value: '3', variablesReference: 0 }] },
    });
    const { controller } = controllerWith(adapter, { '/w/a.c': [6], '/w/b.c': [2, 9] });
    await controller.findAdapter();
    await controller.launch({ program: 'debuggee', args: '  -v   x ' });
    expect(adapter.starts[0]).toEqual({ command: '/usr/bin/lldb-dap-19', args: [], cwd: null, transport: 'stdio' });
    expect(adapter.requests.map((r) => r.command)).toEqual(['initialize', 'launch']);
    expect(adapter.requests[1]!.arguments).toMatchObject({ program: 'debuggee', args: ['-v', 'x'], cwd: null, stopOnEntry: false });

    adapter.emit('debug:s1:message', { type: 'event', event: 'initialized' });
    await flush();
    expect(adapter.requests.slice(2).map((r) => [r.command, r.arguments?.source?.path, r.arguments?.breakpoints]))
      .toEqual([['setBreakpoints', '/w/a.c', [{ line: 6 }]], ['setBreakpoints', '/w/b.c', [{ line: 2 }, { line: 9 }]],
        ['configurationDone', undefined, undefined]]);
    expect(controller.store.getState().status).toBe('running');

    adapter.emit('debug:s1:message', { type: 'event', event: 'stopped', body: { reason: 'breakpoint' } });
    await flush();
    const s = controller.store.getState();
    expect([s.status, s.threadId, s.location, s.source?.path]).toEqual(['stopped', 1, { path: '/w/a.c', line: 6 }, '/w/a.c']);
    expect(adapter.requests.find((r) => r.command === 'stackTrace')!.arguments).toEqual({ threadId: 1, startFrame: 0, levels: 20 });
    // The expensive scope is not asked for.
    expect(adapter.requests.filter((r) => r.command === 'variables').map((r) => r.arguments)).toEqual([{ variablesReference: 11 }]);
    expect(s.scopes.map((x) => [x.name, x.variables.map((v) => `${v.name}=${v.value}`)])).toEqual([['Locals', ['sum=3']], ['Registers', []]]);
    expect(s.console.map((l) => l.text)).toEqual(['Launching debuggee via lldb-dap…', 'Stopped: breakpoint']);
  });

  it('the adapter\'s exit ends the session as terminated; a failed initialize is an error in the console', async () => {
    const adapter = scriptedAdapter();
    const { controller } = controllerWith(adapter);
    await controller.findAdapter();
    await controller.launch({ program: '/prog', args: '' });
    expect(adapter.starts[0]!.cwd).toBe('/');
    adapter.emit('debug:s1:exit', null);
    expect(controller.store.getState().status).toBe('terminated');

    const broken = scriptedAdapter({}, ['initialize']);
    const second = controllerWith(broken).controller;
    await second.findAdapter();
    await second.launch({ program: '/bin/true', args: '' });
    await flush();
    expect(second.store.getState().status).toBe('error');
    expect(second.store.getState().console.map((l) => l.text)).toEqual(['Could not start adapter: initialize failed']);
  });

  it('a breakpoint toggled while running is sent at once; stepping needs a stop', async () => {
    const adapter = scriptedAdapter();
    const { controller, breakpoints } = controllerWith(adapter, { '/a.c': [4] });
    await controller.findAdapter();
    await controller.launch({ program: '/w/p', args: '' });
    await controller.step('next');
    expect(adapter.requests.some((r) => r.command === 'next')).toBe(false);
    await controller.toggleBreakpoint('/a.c', 4);
    expect(breakpoints()).toEqual({});
    expect(adapter.requests.at(-1)).toEqual({ command: 'setBreakpoints', arguments: { source: { path: '/a.c', name: 'a.c' }, breakpoints: [] } });
  });

  it('refuses to launch without an adapter or a program', async () => {
    const { controller, toasts } = controllerWith(scriptedAdapter());
    await controller.launch({ program: '/p', args: '' });
    await controller.findAdapter();
    await controller.launch({ program: '   ', args: '' });
    expect(toasts).toEqual(['No debug adapter found — see setup hint', 'Pick an executable to debug first']);
  });
});
