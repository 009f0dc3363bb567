// The shortcut matcher: the default matchers and user overrides that
// replace them.

import { describe, expect, it } from 'vitest';
import { matchesShortcut, type KeyCombo, type ShortcutId } from './shortcuts';

const key = (k: string, mods: Partial<{ ctrl: boolean; meta: boolean; shift: boolean; alt: boolean }> = {}) => ({
  key: k, ctrlKey: !!mods.ctrl, metaKey: !!mods.meta, shiftKey: !!mods.shift, altKey: !!mods.alt,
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
  ] as [ShortcutId, ReturnType<typeof key>, Partial<Record<ShortcutId, KeyCombo>>, boolean][])(
    '%s with %j (overrides %j): %s', (id, event, overrides, expected) => {
      expect(matchesShortcut(id, event, overrides)).toBe(expected);
    });
});
