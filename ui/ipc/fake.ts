// A stand-in for the program's page bridge, for unit tests only: a table of
// command handlers answered like the native dispatcher (JSON in and out, an
// unknown command rejects with "Command <name> not found"), events both ways
// and channels the test can push messages into. It records every call so a
// test can check what the interface asked for.

import type { BridgeChannel, InvokeArgs, NativeEvent, ZarnIpcBridge } from './bridge';

export type FakeHandler = (args: Record<string, unknown>, raw: InvokeArgs | undefined) => unknown;

export interface FakeCall { cmd: string; args: Record<string, unknown> }

export interface FakeNative {
  readonly bridge: ZarnIpcBridge;
  readonly calls: FakeCall[];
  readonly emitted: NativeEvent[];
  handle(cmd: string, handler: FakeHandler): void;
  unhandle(cmd: string): void;
  // Delivers an event to the page's listeners as the program would.
  emitNative(event: string, payload?: unknown): void;
  // Pushes one message into an open channel; false when it is closed.
  send(channelId: number, message: unknown): boolean;
  openChannels(): number[];
  listenerCount(event: string): number;
  callsOf(cmd: string): Record<string, unknown>[];
  uninstall(): void;
}

export interface FakeOptions { automation?: boolean; install?: boolean }

// The real transport carries JSON, so arguments are round-tripped through it:
// a Channel inside them arrives as its reference text, undefined disappears.
function throughJson(args: InvokeArgs | undefined): Record<string, unknown> {
  if (args === undefined || args instanceof Uint8Array || args instanceof ArrayBuffer) return {};
  return JSON.parse(JSON.stringify(args)) as Record<string, unknown>;
}

export function createFakeNative(
  handlers: Record<string, FakeHandler> = {},
  options: FakeOptions = {},
): FakeNative {
  const table = new Map<string, FakeHandler>(Object.entries(handlers));
  const calls: FakeCall[] = [];
  const emitted: NativeEvent[] = [];
  const listeners = new Map<string, Set<(e: NativeEvent) => void>>();
  const channels = new Map<number, (message: unknown) => void>();
  let nextChannel = 1;

  const deliver = (event: string, payload: unknown) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
  };

  const bridge: ZarnIpcBridge = {
    automation: options.automation ?? false,
    invoke(cmd, raw) {
      let args: Record<string, unknown>;
      try {
        args = throughJson(raw);
      } catch (e) {
        return Promise.reject(`invalid args for command ${cmd}: ${String(e)}`);
      }
      calls.push({ cmd, args });
      const handler = table.get(cmd);
      if (!handler) return Promise.reject(`Command ${cmd} not found`);
      return new Promise((resolve, reject) => {
        try {
          Promise.resolve(handler(args, raw)).then(
            (value) => resolve(value === undefined ? null : JSON.parse(JSON.stringify(value))),
            reject,
          );
        } catch (e) {
          reject(e);
        }
      });
    },
    channel(onmessage): BridgeChannel {
      const id = nextChannel++;
      channels.set(id, onmessage);
      return { id, ref: `__zarnChannel__:${id}`, close: () => void channels.delete(id) };
    },
    listen(event, handler) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return Promise.resolve(() => void listeners.get(event)?.delete(handler));
    },
    emit(event, payload) {
      emitted.push({ event, payload: payload ?? null });
      deliver(event, payload ?? null);
      return Promise.resolve();
    },
  };

  const fake: FakeNative = {
    bridge,
    calls,
    emitted,
    handle: (cmd, handler) => void table.set(cmd, handler),
    unhandle: (cmd) => void table.delete(cmd),
    emitNative: (event, payload) => deliver(event, payload ?? null),
    send(channelId, message) {
      const target = channels.get(channelId);
      if (!target) return false;
      target(message instanceof Uint8Array ? message.slice() : JSON.parse(JSON.stringify(message)));
      return true;
    },
    openChannels: () => [...channels.keys()],
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    callsOf: (cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    uninstall() {
      if (window.__zarnIpc === bridge) delete window.__zarnIpc;
    },
  };
  if (options.install !== false) window.__zarnIpc = bridge;
  return fake;
}
