// In the test-mode program (the bridge says `automation`), the window tests
// reach the native side through window.__zarnTest, answered exactly as the
// interface's own calls. Its shape is relied on by the end-to-end suite:
// { invoke, listen, emit, Channel }.

import { currentBridge } from './bridge';
import { Channel, emit, invoke, listen } from './core';

export interface ZarnTestHook {
  invoke: typeof invoke;
  listen: typeof listen;
  emit: typeof emit;
  Channel: typeof Channel;
}

declare global {
  interface Window {
    __zarnTest?: ZarnTestHook;
    __zarnTestStores?: Readonly<Record<string, unknown>>;
  }
}

export function installTestHook(): boolean {
  const bridge = currentBridge();
  if (!bridge || bridge.automation !== true) return false;
  window.__zarnTest = Object.freeze({ invoke, listen, emit, Channel });
  return true;
}

// The window tests prepare state and read it back through the running
// program's stores; they are reachable only where the test hook is.
export function exposeStoresToTests(stores: Record<string, unknown>): boolean {
  if (typeof window === 'undefined' || !window.__zarnTest) return false;
  window.__zarnTestStores = Object.freeze({ ...stores });
  return true;
}
