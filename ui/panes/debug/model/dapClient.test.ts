import { describe, expect, it } from 'vitest';
import { DapClient, type DapBus, type DapHandlers } from './dapClient';

// The native bridge as the client sees it: dap_start answers a session id,
// dap_send records messages (or fails when told to), and the test emits the
// session's events.
function fakeBus(opts: { failSend?: string } = {}) {
  const sent: Record<string, unknown>[] = [];
  const calls: string[] = [];
  const listeners = new Map<string, (e: { payload: unknown }) => void>();
  let sessions = 0;
  const bus: DapBus = {
    async invoke<T>(cmd: string, args?: Record<string, unknown>) {
      calls.push(cmd);
      if (cmd === 'dap_start') return `s${++sessions}` as T;
      if (cmd === 'dap_send') {
        if (opts.failSend) throw opts.failSend;
        sent.push(args!.message as Record<string, unknown>);
      }
      return null as T;
    },
    async listen(event, handler) {
      listeners.set(event, handler as (e: { payload: unknown }) => void);
      return () => void listeners.delete(event);
    },
  };
  const emit = (event: string, payload: unknown) => listeners.get(event)?.({ payload });
  return { bus, sent, calls, listeners, emit };
}

function handlers() {
  const events: [string, unknown][] = [];
  const stderr: string[] = [];
  let exits = 0;
  const h: DapHandlers = { onEvent: (e, b) => void events.push([e, b]), onStderr: (t) => void stderr.push(t), onExit: () => void exits++ };
  return { h, events, stderr, exits: () => exits };
}

const settle = <T>(p: Promise<T>) => p.then((v) => ({ ok: true, v }), (e: Error) => ({ ok: false, v: e.message }));

describe('DapClient', () => {
  it('numbers requests from 1, sends arguments only when given, and matches responses out of order', async () => {
    const { bus, sent, emit } = fakeBus();
    const client = new DapClient(bus);
    await client.start('lldb-dap', [], '/work', handlers().h);
    const first = client.request('initialize', { clientID: 'zarn' });
    const second = client.request('configurationDone');
    await Promise.resolve();
    expect(sent).toEqual([
      { seq: 1, type: 'request', command: 'initialize', arguments: { clientID: 'zarn' } },
      { seq: 2, type: 'request', command: 'configurationDone' },
    ]);
    emit('debug:s1:message', { type: 'response', request_seq: 2, success: true, command: 'configurationDone' });
    emit('debug:s1:message', { type: 'response', request_seq: 1, success: true, command: 'initialize', body: { x: 1 } });
    expect(await second).toMatchObject({ command: 'configurationDone' });
    expect(await first).toMatchObject({ command: 'initialize', body: { x: 1 } });
  });

  it.each([
    ['an empty message names the command', { message: '' }, 'next failed'],
    ['a message is the error text', { message: 'not stopped' }, 'not stopped'],
  ])('a failed response: %s', async (_what, extra, text) => {
    const { bus, emit } = fakeBus();
    const client = new DapClient(bus);
    await client.start('a', [], null, handlers().h);
    const answer = settle(client.request('next', { threadId: 1 }));
    emit('debug:s1:message', { type: 'response', request_seq: 1, success: false, command: 'next', ...extra });
    expect(await answer).toEqual({ ok: false, v: text });
  });

  it('fails without a session, and with the bridge\'s text when sending fails', async () => {
    expect(await settle(new DapClient(fakeBus().bus).request('threads'))).toEqual({ ok: false, v: 'no debug session' });
    const { bus } = fakeBus({ failSend: 'io error: Broken pipe' });
    const client = new DapClient(bus);
    await client.start('a', [], null, handlers().h);
    expect(await settle(client.request('threads'))).toEqual({ ok: false, v: 'io error: Broken pipe' });
  });

  it('hands events and stderr to the pane, and ignores adapter requests and unknown responses', async () => {
    const { bus, emit } = fakeBus();
    const { h, events, stderr } = handlers();
    const client = new DapClient(bus);
    await client.start('a', [], null, h);
    emit('debug:s1:message', { type: 'event', event: 'stopped', body: { threadId: 3 } });
    emit('debug:s1:message', { type: 'request', command: 'runInTerminal', seq: 9 });
    emit('debug:s1:message', { type: 'response', request_seq: 42, success: true, command: 'x' });
    emit('debug:s1:stderr', 'warning: no symbols\n');
    expect(events).toEqual([['stopped', { threadId: 3 }]]);
    expect(stderr).toEqual(['warning: no symbols\n']);
  });

  it('the adapter\'s exit rejects every unanswered request and ends the session', async () => {
    const { bus, emit, listeners } = fakeBus();
    const { h, exits } = handlers();
    const client = new DapClient(bus);
    await client.start('a', [], null, h);
    const pending = [settle(client.request('next')), settle(client.request('threads'))];
    emit('debug:s1:exit', null);
    expect(await Promise.all(pending)).toEqual([{ ok: false, v: 'debug adapter exited' }, { ok: false, v: 'debug adapter exited' }]);
    expect([exits(), client.running, listeners.size]).toEqual([1, false, 0]);
  });

  it('stop leaves pending requests unsettled, stops the session, and a new client numbers from 1 again', async () => {
    const { bus, sent, calls, emit, listeners } = fakeBus();
    const client = new DapClient(bus);
    await client.start('a', [], null, handlers().h);
    let settled = false;
    void client.request('next').finally(() => { settled = true; });
    client.stop();
    emit('debug:s1:message', { type: 'response', request_seq: 1, success: true, command: 'next' });
    await new Promise((r) => setTimeout(r, 0));
    expect([settled, client.running, listeners.size, calls.at(-1)]).toEqual([false, false, 0, 'dap_stop']);

    const again = new DapClient(bus);
    await again.start('a', [], null, handlers().h);
    void again.request('initialize');
    await Promise.resolve();
    expect(sent.at(-1)).toMatchObject({ seq: 1, command: 'initialize' });
  });

  it('a stop while the adapter is starting ends that session once it has an id', async () => {
    const { bus, calls, listeners } = fakeBus();
    let started: (id: string) => void = () => {};
    const stopped: unknown[] = [];
    const slow: DapBus = {
      invoke<T>(cmd: string, args?: Record<string, unknown>) {
        if (cmd === 'dap_start') return new Promise<T>((r) => { started = r as (id: string) => void; });
        if (cmd === 'dap_stop') stopped.push(args!.id);
        return bus.invoke<T>(cmd, args);
      },
      listen: bus.listen,
    };
    const client = new DapClient(slow);
    const start = settle(client.start('lldb-dap', [], null, handlers().h));
    client.stop();
    started('s7');
    expect(await start).toEqual({ ok: false, v: 'debug session stopped while starting' });
    expect([stopped, client.running, listeners.size]).toEqual([['s7'], false, 0]);
    expect(calls).not.toContain('dap_send');
  });
});
