// The page bridge the program's bootstrap script installs as
// window.__zarnIpc. This file is the only place that names it: every other
// module in the interface talks to the native side through ui/ipc's
// functions, so the transport can change (or be faked in unit tests) in one
// place.

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface ChannelOptions {
  bytes?: boolean;
}

export interface BridgeChannel {
  id: number;
  ref: string;
  close(): void;
}

export interface ZarnIpcBridge {
  invoke(cmd: string, args?: InvokeArgs): Promise<unknown>;
  // With `bytes`, the messages are the bytes the native side sends, as
  // Uint8Array pieces in order (terminal output), with no encoding.
  channel(onmessage: (message: unknown) => void, options?: ChannelOptions): BridgeChannel;
  listen(event: string, handler: (e: NativeEvent) => void): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
  readonly automation: boolean;
}

declare global {
  interface Window {
    __zarnIpc?: ZarnIpcBridge;
  }
}

// Text of the rejection when the page runs without the program around it
// (a plain browser, or a test that installed no fake).
export const NO_BRIDGE = 'native bridge unavailable';

// Read at every call, never cached: a unit test installs a fresh fake per
// test, and the bootstrap may define the global after this module loaded.
// Reached through globalThis so the messaging compiles without the page's
// library (models name its types).
export function currentBridge(): ZarnIpcBridge | undefined {
  return (globalThis as { window?: { __zarnIpc?: ZarnIpcBridge } }).window?.__zarnIpc;
}
