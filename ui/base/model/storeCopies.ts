// The program keeps its own copy of each store's text, a file per store
// written as the page writes the key: the web engine's local storage can
// lose every key at once on a full disk and report no error. The page sends
// each write's text (one write of a key at a time, the latest waiting), is
// told when a copy could not be written, and at start puts back from the
// copies any store key its storage lost or can no longer read.

import { sideKeyFor } from './persisted';
import type { KeyValueStorage } from './storage';
import { STORE_KEYS } from './storeKeys';

export const COPIED_KEYS: ReadonlySet<string> = new Set(Object.values(STORE_KEYS).map((s) => s.key));

export interface CopyDeps {
  write(key: string, text: string | null): Promise<unknown>;
  onFailure(key: string, error: unknown): void;
  onSuccess(key: string): void;
}

export type SendCopy = (key: string, text: string | null) => void;

export function createCopySender(deps: CopyDeps): SendCopy {
  const inFlight = new Set<string>();
  const waiting = new Map<string, string | null>();
  const send = (key: string, text: string | null): void => {
    inFlight.add(key);
    deps.write(key, text).then(() => deps.onSuccess(key), (e) => deps.onFailure(key, e)).finally(() => {
      inFlight.delete(key);
      if (!waiting.has(key)) return;
      const next = waiting.get(key)!;
      waiting.delete(key);
      send(key, next);
    });
  };
  return (key, text) => {
    if (inFlight.has(key)) waiting.set(key, text);
    else send(key, text);
  };
}

// The page's storage with every store key's writes copied.
export function keepingCopies(base: KeyValueStorage, send: SendCopy): KeyValueStorage {
  return {
    getItem: (key) => base.getItem(key),
    setItem(key, value) {
      if (COPIED_KEYS.has(key)) send(key, value);
      base.setItem(key, value);
    },
    removeItem(key) {
      if (COPIED_KEYS.has(key)) send(key, null);
      base.removeItem(key);
    },
  };
}

export interface KeptCopies {
  // False when the program keeps nothing (no home folder).
  kept: boolean;
  copies: Record<string, string>;
}

const parses = (text: string): boolean => {
  try {
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
};

// Puts back every store key the page's storage lost from the program's copy,
// and every key whose text there no longer parses (cut short) while the copy
// does: that text goes to the key's side key first, as a reset would keep it,
// so the store's reset cannot write over the copy's whole text at its first
// change. Answers whether the program keeps anything at all.
export function restoreFromCopies(answer: KeptCopies, local: KeyValueStorage | null, logWarn: (m: string) => void): boolean {
  if (!local) return answer.kept;
  for (const [key, text] of Object.entries(answer.copies)) {
    if (!COPIED_KEYS.has(key) || typeof text !== 'string') continue;
    try {
      const held = local.getItem(key);
      if (held !== null && (held === text || parses(held) || !parses(text))) continue;
      if (held !== null) {
        const side = sideKeyFor(local, key, held);
        local.setItem(side, held);
        logWarn(`the page's text of "${key}" could not be read (kept under "${side}"); it was put back from the program's copy`);
      } else {
        logWarn(`the page's storage had lost "${key}"; it was put back from the program's copy`);
      }
      local.setItem(key, text);
    } catch (e) {
      logWarn(`putting back "${key}" from the program's copy failed: ${String(e)}`);
    }
  }
  return answer.kept;
}
