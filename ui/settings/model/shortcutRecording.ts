// What one key press does while a shortcut is being recorded: Escape
// cancels, a modifier alone is ignored (recording goes on), anything else
// becomes the new combination with only the modifiers that were held.

import type { KeyCombo, KeyLike } from '../../theme/model/shortcuts';

const MODIFIER_KEYS = new Set(['control', 'shift', 'alt', 'meta', 'os', 'altgraph']);

export type RecordedKey = { kind: 'cancel' } | { kind: 'ignore' } | { kind: 'store'; combo: KeyCombo };

export function recordKey(e: KeyLike): RecordedKey {
  const key = e.key.toLowerCase();
  if (key === 'escape') return { kind: 'cancel' };
  if (MODIFIER_KEYS.has(key) || key === '' || key === 'dead' || key === 'unidentified') return { kind: 'ignore' };
  const combo: KeyCombo = { key };
  if (e.ctrlKey) combo.ctrl = true;
  if (e.metaKey) combo.meta = true;
  if (e.shiftKey) combo.shift = true;
  if (e.altKey) combo.alt = true;
  return { kind: 'store', combo };
}
