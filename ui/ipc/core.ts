// Typed calls, channels and events over the page bridge. Calls resolve with
// the command's JSON result and reject with its error text (a string), the
// same as the bridge; nothing here adds retries or time-outs.

import { currentBridge, NO_BRIDGE, type BridgeChannel, type ChannelOptions, type InvokeArgs, type NativeEvent } from './bridge';
import type { CommandName, PluginCommand } from './commands';

export type { ChannelOptions, InvokeArgs, NativeEvent } from './bridge';
export type { CommandName, PluginCommand } from './commands';
export type UnlistenFn = () => void;

export function invoke<T = unknown>(cmd: CommandName | PluginCommand, args?: InvokeArgs): Promise<T> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(NO_BRIDGE);
  try {
    return bridge.invoke(cmd, args) as Promise<T>;
  } catch (e) {
    // A bridge that throws synchronously (bad arguments it cannot encode)
    // still answers as a rejected call, so callers have one error path.
    return Promise.reject(errorText(e));
  }
}

export function listen<T = unknown>(event: string, handler: (e: NativeEvent<T>) => void): Promise<UnlistenFn> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(NO_BRIDGE);
  return bridge.listen(event, handler as (e: NativeEvent) => void);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(NO_BRIDGE);
  return bridge.emit(event, payload);
}

// A stream of messages from a command (terminal output, download progress);
// with `{ bytes: true }` a stream of bytes, each message a Uint8Array.
// Put it inside a command's arguments: it serialises as its reference text,
// which the native side resolves to this channel.
export class Channel<T = unknown> {
  onmessage: (message: T) => void;
  readonly id: number;
  readonly ref: string;
  #inner: BridgeChannel;

  constructor(onmessage?: (message: T) => void, options?: ChannelOptions) {
    this.onmessage = onmessage ?? (() => {});
    const bridge = currentBridge();
    if (!bridge) throw new Error(NO_BRIDGE);
    this.#inner = bridge.channel((message) => this.onmessage(message as T), options);
    this.id = this.#inner.id;
    this.ref = this.#inner.ref;
  }

  close(): void {
    this.#inner.close();
  }

  toJSON(): string {
    return this.ref;
  }
}

export function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  try {
    return JSON.stringify(e) ?? String(e);
  } catch {
    return String(e);
  }
}
