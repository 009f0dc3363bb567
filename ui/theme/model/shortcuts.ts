// The keyboard shortcuts: a fixed table of actions with default matchers,
// user overrides stored as "zarn-shortcuts", and the one matcher every
// component asks with an action id.

import type { StoreApi } from 'zustand/vanilla';
import { createPersistedStore, type PersistDeps } from '../../state/model/persisted';
import { STORE_KEYS } from '../../state/model/keys';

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
    combo: { ctrl: true, shift: true, key: '4' }, matches: (e) => e.ctrlKey && e.shiftKey && e.key === '4' },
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
  return e.shiftKey === !!combo.shift && e.altKey === !!combo.alt && lower(e) === combo.key.toLowerCase();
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

export function createShortcutStore(deps: PersistDeps): StoreApi<ShortcutState> {
  return createPersistedStore<ShortcutState>(
    { ...STORE_KEYS.shortcuts, partialize: (s) => ({ overrides: s.overrides }) },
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
