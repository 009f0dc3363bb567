// The shortcut matcher: the default matchers and user overrides that
// replace them.

import { describe, expect, it } from 'vitest';
import {
  comboSignature, comboText, effectiveCombo, matchesShortcut, repairShortcuts, shortcutConflicts, type KeyCombo, type ShortcutId,
} from './shortcuts';

const key = (k: string, mods: Partial<{ ctrl: boolean; meta: boolean; shift: boolean; alt: boolean }> = {}, code?: string) => ({
  key: k, ctrlKey: !!mods.ctrl, metaKey: !!mods.meta, shiftKey: !!mods.shift, altKey: !!mods.alt, code,
});

describe('matchesShortcut', () => {
  it.each([
    // [action, event, overrides, matches]
    ['zoom.in', key('=', { ctrl: true }), {}, true],
    ['zoom.in', key('+', { meta: true, shift: true }), {}, true],
    ['zoom.in', key('=', { ctrl: true, alt: true }), {}, false],
    ['zoom.out', key('_', { ctrl: true, shift: true }), {}, true],
    ['zoom.reset', key('0', { ctrl: true }), {}, true],
    ['palette.toggle', key('K', { ctrl: true, shift: true }), {}, true],
    ['perf.overlay', key('P', { ctrl: true, shift: true }), {}, true],
    ['perf.overlay', key('p', { ctrl: true }), {}, false],
    // Rebinding zoom.in to Ctrl+Shift+Z: the old combination stops working.
    ['zoom.in', key('=', { ctrl: true }), { 'zoom.in': { ctrl: true, shift: true, key: 'z' } }, false],
    ['zoom.in', key('Z', { ctrl: true, shift: true }), { 'zoom.in': { ctrl: true, shift: true, key: 'z' } }, true],
    ['zoom.in', key('z', { ctrl: true, shift: true, meta: true }), { 'zoom.in': { ctrl: true, shift: true, key: 'z' } }, false],
    ['zoom.in', key('z', { meta: true }), { 'zoom.in': { mod: true, key: 'z' } }, true],
    // Shift+4 types "$" on most layouts: the physical key still counts.
    ['capture.region', key('4', { ctrl: true, shift: true }), {}, true],
    ['capture.region', key('$', { ctrl: true, shift: true }, 'Digit4'), {}, true],
    ['capture.region', key('$', { ctrl: true, shift: true }, 'Digit5'), {}, false],
    ['capture.region', key('4', { ctrl: true }, 'Digit4'), {}, false],
    ['capture.region', key('%', { ctrl: true, shift: true }, 'Digit5'), { 'capture.region': { ctrl: true, shift: true, key: '5' } }, true],
  ] as [ShortcutId, ReturnType<typeof key>, Partial<Record<ShortcutId, KeyCombo>>, boolean][])(
    '%s with %j (overrides %j): %s', (id, event, overrides, expected) => {
      expect(matchesShortcut(id, event, overrides)).toBe(expected);
    });
});

describe('conflicts and combination texts', () => {
  it('rebinding zoom.in to Ctrl+Shift+Z frees Ctrl+= and conflicts with nobody', () => {
    const overrides = { 'zoom.in': { ctrl: true, shift: true, key: 'z' } };
    expect(matchesShortcut('zoom.in', key('=', { ctrl: true }), overrides)).toBe(false);
    expect(shortcutConflicts(overrides, false).size).toBe(0);
  });

  it.each([
    // [overrides, mac, expected conflicts]
    [{ 'zoom.in': { ctrl: true, shift: true, key: 'm' } }, false, { 'zoom.in': ['backdrop.cycle'], 'backdrop.cycle': ['zoom.in'] }],
    // Mod is Ctrl off a Mac, so Mod+K and Ctrl+K are the same.
    [{ 'editor.save': { ctrl: true, key: 'K' } }, false, { 'palette.toggle': ['editor.save'], 'editor.save': ['palette.toggle'] }],
    // …and Meta on a Mac, where Ctrl+K is another combination.
    [{ 'editor.save': { ctrl: true, key: 'k' } }, true, {}],
    // Terminal and Editor never act at once.
    [{ 'editor.save': { mod: true, key: 'v' } }, false, {}],
  ] as [Partial<Record<ShortcutId, KeyCombo>>, boolean, Record<string, string[]>][])('%j (mac %s)', (overrides, mac, expected) => {
    expect(Object.fromEntries(shortcutConflicts(overrides, mac))).toEqual(expected);
  });

  it.each([
    [{ mod: true, key: 'k' }, false, 'Ctrl+K'],
    [{ mod: true, key: 'k' }, true, '⌘K'],
    [{ ctrl: true, shift: true, key: '4' }, false, 'Ctrl+Shift+4'],
    [{ ctrl: true, meta: true, alt: true, shift: true, key: 'arrowup' }, false, 'Ctrl+Win+Alt+Shift+↑'],
    [{ ctrl: true, meta: true, alt: true, key: 'escape' }, true, 'Ctrl⌘⌥Esc'],
    [{ alt: true, key: ' ' }, false, 'Alt+Space'],
    [{ ctrl: true, key: 'F5' }, false, 'Ctrl+F5'],
    [{ ctrl: true, key: 'delete' }, false, 'Ctrl+Del'],
    [{ mod: true, key: '=' }, false, 'Ctrl+='],
  ] as [KeyCombo, boolean, string][])('%j (mac %s) reads %s', (combo, mac, text) => {
    expect(comboText(combo, mac)).toBe(text);
  });

  it.each([
    [{ mod: true, key: 'K' }, false, 'Ck'], [{ mod: true, key: 'k' }, true, 'Mk'], [{ ctrl: true, meta: true, shift: true, alt: true, key: 'x' }, false, 'CMSAx'],
  ] as [KeyCombo, boolean, string][])('signature of %j (mac %s) is %s', (combo, mac, sig) => {
    expect(comboSignature(combo, mac)).toBe(sig);
  });

  it('an override replaces the default as the effective combination', () => {
    expect(effectiveCombo('zoom.in', {})).toEqual({ mod: true, key: '=' });
    expect(effectiveCombo('zoom.in', { 'zoom.in': { alt: true, key: 'z' } })).toEqual({ alt: true, key: 'z' });
  });

  it('stored overrides that cannot be matched are dropped at load', () => {
    const state = repairShortcuts({ overrides: { 'zoom.in': { key: 5 }, 'nope': { key: 'x' }, 'zoom.out': { ctrl: true, key: 'o' } } });
    expect(state.overrides).toEqual({ 'zoom.out': { ctrl: true, key: 'o' } });
  });
});
