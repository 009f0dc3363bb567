// The ipc module against the fake native table: what each helper asks the
// native side for, how answers and errors come back, channels and events,
// and when the test hook appears.

import { afterEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from './fake';
import * as ipc from './index';

let fake: FakeNative | undefined;
afterEach(() => {
  fake?.uninstall();
  fake = undefined;
  delete window.__zarnTest;
  delete window.__zarnTestStores;
});

describe('invoke', () => {
  it.each([
    // [what, handlers, command, args, outcome]
    ['a known command answers its JSON result', { echo: (a: Record<string, unknown>) => a }, 'echo', { n: 1 }, { ok: { n: 1 } }],
    ['a command with no result answers null', { nothing: () => undefined }, 'nothing', undefined, { ok: null }],
    ['an unknown command rejects with the dispatcher text', {}, 'pty_list', undefined, { err: 'Command pty_list not found' }],
    ['a handler error string is the rejection value', { bad: () => { throw 'no session 7'; } }, 'bad', {}, { err: 'no session 7' }],
    ['an async rejection keeps its text', { later: () => Promise.reject('timed out') }, 'later', {}, { err: 'timed out' }],
  ] as const)('%s', async (_what, handlers, cmd, args, outcome) => {
    fake = createFakeNative(handlers as never);
    const call = ipc.invoke(cmd as never, args as Record<string, unknown> | undefined);
    if ('ok' in outcome) await expect(call).resolves.toEqual(outcome.ok);
    else await expect(call).rejects.toBe(outcome.err);
  });

  it('rejects with a clear text when no bridge is installed', async () => {
    await expect(ipc.invoke('pty_list')).rejects.toBe(ipc.NO_BRIDGE);
    await expect(ipc.listen('x', () => {})).rejects.toBe(ipc.NO_BRIDGE);
    await expect(ipc.emit('x')).rejects.toBe(ipc.NO_BRIDGE);
  });
});

describe('window, app, dialog, process and deep-link helpers', () => {
  it.each([
    // [helper call, command, arguments the native side receives]
    [() => ipc.minimize(), 'plugin:window|minimize', {}],
    [() => ipc.toggleMaximize(), 'plugin:window|toggle_maximize', {}],
    [() => ipc.close(), 'plugin:window|close', {}],
    [() => ipc.isMaximized(), 'plugin:window|is_maximized', {}],
    [() => ipc.setFullscreen(true), 'plugin:window|set_fullscreen', { value: true }],
    [() => ipc.scaleFactor(), 'plugin:window|scale_factor', {}],
    [() => ipc.innerPosition(), 'plugin:window|inner_position', {}],
    [() => ipc.setWebviewZoom(1.2), 'plugin:webview|set_webview_zoom', { value: 1.2 }],
    [() => ipc.getVersion(), 'plugin:app|version', {}],
    [() => ipc.relaunch(), 'plugin:process|restart', {}],
    [() => ipc.getCurrent(), 'plugin:deep-link|get_current', {}],
    [
      () => ipc.open({ directory: true, multiple: false, title: 'Open project', defaultPath: '/home/a' }),
      'plugin:dialog|open',
      { options: { directory: true, multiple: false, title: 'Open project', defaultPath: '/home/a' } },
    ],
  ] as const)('%#: %s', async (call, cmd, args) => {
    fake = createFakeNative({ [cmd]: () => 'answer' });
    await expect(call()).resolves.toBe('answer');
    expect(fake.calls).toEqual([{ cmd, args }]);
  });

  it('passes the resize and drag-drop payloads to their handlers', async () => {
    fake = createFakeNative();
    const sizes: unknown[] = [];
    const drops: unknown[] = [];
    const stopResize = await ipc.onResized((s) => sizes.push(s));
    await ipc.onDragDrop((d) => drops.push(d));
    fake.emitNative('zarn://resize', { width: 1280, height: 800 });
    fake.emitNative('zarn://drag-drop', { type: 'drop', position: { x: 3, y: 4 }, paths: ['/tmp/a b'] });
    stopResize();
    fake.emitNative('zarn://resize', { width: 1, height: 1 });
    expect(sizes).toEqual([{ width: 1280, height: 800 }]);
    expect(drops).toEqual([{ type: 'drop', position: { x: 3, y: 4 }, paths: ['/tmp/a b'] }]);
  });
});

describe('Channel', () => {
  it('serialises as its reference inside arguments and receives messages in order until closed', async () => {
    fake = createFakeNative({ pty_attach_stream: () => null });
    const got: number[] = [];
    const channel = new ipc.Channel<number>((m) => got.push(m));
    await ipc.invoke('pty_attach_stream', { id: 4, onData: channel });
    expect(fake.callsOf('pty_attach_stream')).toEqual([{ id: 4, onData: `__zarnChannel__:${channel.id}` }]);
    [1, 2, 3].forEach((m) => fake!.send(channel.id, m));
    channel.close();
    expect(fake.send(channel.id, 4)).toBe(false);
    expect(got).toEqual([1, 2, 3]);
  });

  it('takes a handler set after construction', () => {
    fake = createFakeNative();
    const channel = new ipc.Channel<string>();
    const got: string[] = [];
    channel.onmessage = (m) => got.push(m);
    fake.send(channel.id, 'late');
    expect(got).toEqual(['late']);
  });
});

describe('events', () => {
  it('delivers {event, payload} to listeners until unlistened, and page emits reach page listeners', async () => {
    fake = createFakeNative();
    const seen: unknown[] = [];
    const unlisten = await ipc.listen<{ n: number }>('agent:clients', (e) => seen.push(e));
    fake.emitNative('agent:clients', { n: 1 });
    await ipc.emit('agent:clients', { n: 2 });
    unlisten();
    fake.emitNative('agent:clients', { n: 3 });
    expect(seen).toEqual([
      { event: 'agent:clients', payload: { n: 1 } },
      { event: 'agent:clients', payload: { n: 2 } },
    ]);
    expect(fake.listenerCount('agent:clients')).toBe(0);
  });
});

describe('test hook', () => {
  it.each([
    // [automation flag of the bridge, hook installed]
    [true, true],
    [false, false],
  ])('automation %s installs the hook: %s', async (automation, installed) => {
    fake = createFakeNative({ 'plugin:app|version': () => '1.1.1' }, { automation });
    expect(ipc.installTestHook()).toBe(installed);
    expect(window.__zarnTest !== undefined).toBe(installed);
    // The stores are reachable exactly where the hook is.
    const stores = { theme: {} };
    expect(ipc.exposeStoresToTests(stores)).toBe(installed);
    expect(window.__zarnTestStores?.theme).toBe(installed ? stores.theme : undefined);
    if (!installed) return;
    const hook = window.__zarnTest!;
    expect(Object.keys(hook).sort()).toEqual(['Channel', 'emit', 'invoke', 'listen']);
    await expect(hook.invoke('plugin:app|version')).resolves.toBe('1.1.1');
    await expect(hook.invoke('nope' as never)).rejects.toBe('Command nope not found');
  });

  it('is not installed without a bridge', () => {
    expect(ipc.installTestHook()).toBe(false);
    expect(window.__zarnTest).toBeUndefined();
  });
});
