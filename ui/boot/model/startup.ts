// The start-up steps before the first render: the debug-build reset of the
// persisted state (once per session) and the time-out race around
// `is_debug_build`.

import { DEBUG_RESET_FLAG, DEBUG_RESET_PREFIX } from '../../base/model/storeKeys';
import type { KeyValueStorage } from '../../base/model/storage';
import { realTimers, type Timers } from '../../base/model/timers';
import type { CommandName } from '../../ipc/commands';

export function withTimeout<T>(promise: Promise<T>, ms: number, name: string, timers: Timers = realTimers): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = timers.setTimeout(() => reject(new Error(`${name} timed out after ${ms}ms`)), ms);
    promise.then(
      (v) => { timers.clearTimeout(timer); resolve(v); },
      (e) => { timers.clearTimeout(timer); reject(e); },
    );
  });
}

export interface ResetDeps {
  invoke<T>(cmd: CommandName): Promise<T>;
  local: (KeyValueStorage & { readonly length: number; key(i: number): string | null }) | null;
  session: KeyValueStorage | null;
}

// In a debug build, once per session: every "zarnholt-" key goes (the
// "zarn-" keys stay). Any failure counts as "not a debug build".
export async function debugStorageReset(deps: ResetDeps): Promise<boolean> {
  let debug = false;
  try {
    debug = (await withTimeout(deps.invoke<boolean>('is_debug_build'), 1500, 'is_debug_build')) === true;
  } catch {
    return false;
  }
  if (!debug || !deps.local || !deps.session) return false;
  try {
    if (deps.session.getItem(DEBUG_RESET_FLAG) === '1') return false;
    const doomed: string[] = [];
    for (let i = 0; i < deps.local.length; i += 1) {
      const key = deps.local.key(i);
      if (key?.startsWith(DEBUG_RESET_PREFIX)) doomed.push(key);
    }
    doomed.forEach((k) => deps.local!.removeItem(k));
    deps.session.setItem(DEBUG_RESET_FLAG, '1');
    return true;
  } catch {
    return false;
  }
}
