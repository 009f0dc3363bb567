// The keyboard shortcuts: a fixed table of actions with default matchers,
// user overrides stored as "zarn-shortcuts", and the one matcher every
// component asks with an action id.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps } from '../../base/model/persisted';
import { STORE_KEYS } from '../../base/model/storeKeys';
import { hostPlatform } from '../../base/model/host';

export interface KeyCombo {
  mod?: boolean;
  ctrl?: boolean;
  meta?: boolean;
  shift?: boolean;
  alt?: boolean;
  key: string;
}

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  // The physical key, where the layout puts another character on it.
  code?: string;
}

export type ShortcutId =
  | 'palette.toggle' | 'zoom.in' | 'zoom.out' | 'zoom.reset' | 'capture.region'
  | 'backdrop.cycle' | 'perf.overlay' | 'terminal.paste' | 'editor.save';

export interface ShortcutAction {
  id: ShortcutId;
  label: string;
  group: 'Global' | 'Terminal' | 'Editor';
  hint?: string;
  combo: KeyCombo;
  matches(e: KeyLike): boolean;
}

const mod = (e: KeyLike) => e.ctrlKey || e.metaKey;
const lower = (e: KeyLike) => e.key.toLowerCase();

export const SHORTCUT_ACTIONS: readonly ShortcutAction[] = [
  { id: 'palette.toggle', label: 'Toggle command palette', group: 'Global', combo: { mod: true, key: 'k' },
    matches: (e) => mod(e) && lower(e) === 'k' },
  { id: 'zoom.in', label: 'Zoom in', group: 'Global', hint: 'Magnify the whole window (UI + terminals).', combo: { mod: true, key: '=' },
    matches: (e) => mod(e) && !e.altKey && (e.key === '=' || e.key === '+') },
  { id: 'zoom.out', label: 'Zoom out', group: 'Global', combo: { mod: true, key: '-' },
    matches: (e) => mod(e) && !e.altKey && (e.key === '-' || e.key === '_') },
  { id: 'zoom.reset', label: 'Reset zoom', group: 'Global', combo: { mod: true, key: '0' },
    matches: (e) => mod(e) && !e.altKey && e.key === '0' },
  { id: 'capture.region', label: 'Capture screen region', group: 'Global', hint: 'Marquee-select a region → send the screenshot to a terminal.',
    combo: { ctrl: true, shift: true, key: '4' }, matches: (e) => e.ctrlKey && e.shiftKey && (e.key === '4' || e.code === 'Digit4') },
  { id: 'backdrop.cycle', label: 'Cycle backdrop presets', group: 'Global', hint: 'off → animation → video → video+animation.',
    combo: { ctrl: true, shift: true, key: 'm' }, matches: (e) => e.ctrlKey && e.shiftKey && lower(e) === 'm' },
  { id: 'perf.overlay', label: 'Toggle performance overlay', group: 'Global', hint: 'Live FPS / RSS / PTY count (dev widget).',
    combo: { ctrl: true, shift: true, key: 'p' }, matches: (e) => e.ctrlKey && e.shiftKey && lower(e) === 'p' },
  { id: 'terminal.paste', label: 'Paste into terminal', group: 'Terminal',
    hint: 'A plain Ctrl/Cmd+V pastes instead of sending the terminal its Ctrl+V control byte.',
    combo: { mod: true, key: 'v' }, matches: (e) => mod(e) && !e.altKey && (e.key === 'v' || e.key === 'V') },
  { id: 'editor.save', label: 'Save file', group: 'Editor', hint: 'Save the active file in the Code pane.', combo: { mod: true, key: 's' },
    matches: (e) => mod(e) && lower(e) === 's' },
];

export function comboMatches(combo: KeyCombo, e: KeyLike): boolean {
  if (combo.mod) {
    if (!mod(e)) return false;
  } else if (e.ctrlKey !== !!combo.ctrl || e.metaKey !== !!combo.meta) {
    return false;
  }
  if (e.shiftKey !== !!combo.shift || e.altKey !== !!combo.alt) return false;
  const key = combo.key.toLowerCase();
  // With Shift held a digit key types its shifted character ("$" for 4 on
  // most layouts), so digits also match by the physical key.
  return lower(e) === key || (/^[0-9]$/.test(key) && e.code === `Digit${key}`);
}

export function matchesShortcut(id: ShortcutId, e: KeyLike, overrides: Partial<Record<ShortcutId, KeyCombo>>): boolean {
  const override = overrides[id];
  if (override) return comboMatches(override, e);
  return SHORTCUT_ACTIONS.find((a) => a.id === id)?.matches(e) ?? false;
}

export interface ShortcutState {
  overrides: Partial<Record<ShortcutId, KeyCombo>>;
  setBinding(id: ShortcutId, combo: KeyCombo): void;
  resetBinding(id: ShortcutId): void;
  resetAll(): void;
}

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

// Every key press asks the matcher, so a stored override it cannot read
// (unknown action, no key text) is dropped at load instead of failing there.
export function repairShortcuts<S extends { overrides: unknown }>(state: S): S {
  const raw = isRecord(state.overrides) ? state.overrides : {};
  const overrides: Partial<Record<ShortcutId, KeyCombo>> = {};
  for (const [id, combo] of Object.entries(raw)) {
    if (SHORTCUT_ACTIONS.some((a) => a.id === id) && isRecord(combo) && typeof combo.key === 'string' && combo.key !== '') {
      overrides[id as ShortcutId] = combo as unknown as KeyCombo;
    }
  }
  return Object.keys(overrides).length === Object.keys(raw).length && isRecord(state.overrides) ? state : { ...state, overrides };
}

export function createShortcutStore(deps: PersistDeps): StoreApi<ShortcutState> {
  return createPersistedStore<ShortcutState>(
    { ...STORE_KEYS.shortcuts, partialize: (s) => ({ overrides: s.overrides }), repair: repairShortcuts },
    (set) => ({
      overrides: {},
      setBinding: (id, combo) => set((s) => ({ overrides: { ...s.overrides, [id]: combo } })),
      resetBinding: (id) => set((s) => {
        const { [id]: _gone, ...rest } = s.overrides;
        return { overrides: rest };
      }),
      resetAll: () => set({ overrides: {} }),
    }),
    deps,
  ).store;
}

// --- effective combinations, conflicts and their texts ----------------------

export const shortcutAction = (id: ShortcutId): ShortcutAction => SHORTCUT_ACTIONS.find((a) => a.id === id)!;

export function effectiveCombo(id: ShortcutId, overrides: Partial<Record<ShortcutId, KeyCombo>>): KeyCombo {
  return overrides[id] ?? shortcutAction(id).combo;
}

export const isMacPlatform = (): boolean => /Mac|iPhone|iPad/i.test(hostPlatform());

// "C" Ctrl, "M" Meta, "S" Shift, "A" Alt, then the key; Mod is Ctrl, or
// Meta on Mac platforms.
export function comboSignature(combo: KeyCombo, mac: boolean): string {
  const ctrl = combo.ctrl || (combo.mod && !mac);
  const meta = combo.meta || (combo.mod && mac);
  return `${ctrl ? 'C' : ''}${meta ? 'M' : ''}${combo.shift ? 'S' : ''}${combo.alt ? 'A' : ''}${combo.key.toLowerCase()}`;
}

// Actions whose effective combination another action also uses, where both
// act at once: the same group, or either of them global.
export function shortcutConflicts(overrides: Partial<Record<ShortcutId, KeyCombo>>, mac: boolean): Map<ShortcutId, ShortcutId[]> {
  const out = new Map<ShortcutId, ShortcutId[]>();
  for (const a of SHORTCUT_ACTIONS) {
    const sig = comboSignature(effectiveCombo(a.id, overrides), mac);
    const clashes = SHORTCUT_ACTIONS.filter((b) => b.id !== a.id
      && (a.group === b.group || a.group === 'Global' || b.group === 'Global')
      && comboSignature(effectiveCombo(b.id, overrides), mac) === sig).map((b) => b.id);
    if (clashes.length > 0) out.set(a.id, clashes);
  }
  return out;
}

const KEY_NAMES: Record<string, string> = {
  ' ': 'Space', arrowup: '↑', arrowdown: '↓', arrowleft: '←', arrowright: '→',
  escape: 'Esc', enter: 'Enter', tab: 'Tab', backspace: 'Backspace', delete: 'Del',
};

export function keyText(key: string): string {
  const named = KEY_NAMES[key.toLowerCase()] ?? KEY_NAMES[key];
  if (named) return named;
  return [...key].length === 1 ? key.toUpperCase() : key;
}

export function comboText(combo: KeyCombo, mac: boolean): string {
  const parts: string[] = [];
  if (combo.mod) parts.push(mac ? '⌘' : 'Ctrl');
  else {
    if (combo.ctrl) parts.push('Ctrl');
    if (combo.meta) parts.push(mac ? '⌘' : 'Win');
  }
  if (combo.alt) parts.push(mac ? '⌥' : 'Alt');
  if (combo.shift) parts.push('Shift');
  parts.push(keyText(combo.key));
  return parts.join(mac ? '' : '+');
}
