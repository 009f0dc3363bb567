// The settings screen's pure rules: which section a request opens, what a
// key press does while recording, the harness rows and the distro choices.

import { describe, expect, it } from 'vitest';
import { sectionFor } from './sections';
import { recordKey } from './shortcutRecording';
import { harnessAction, harnessGroups } from './harnessRows';
import { distroOptions } from './distroOptions';

const press = (key: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) =>
  ({ key, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods });

describe('section routing', () => {
  it.each([
    ['harnesses', 'harnesses'], ['apikeys', 'apikeys'], ['about', 'about'],
    [null, 'appearance'], ['nonsense', 'appearance'], [undefined, 'appearance'],
  ])('a request for %s opens %s', (request, section) => expect(sectionFor(request as string | null)).toBe(section));
});

describe('recording a key combination', () => {
  it.each([
    ['Shift alone keeps recording', press('Shift', { shiftKey: true }), { kind: 'ignore' }],
    ['Control alone keeps recording', press('Control', { ctrlKey: true }), { kind: 'ignore' }],
    ['AltGraph alone keeps recording', press('AltGraph'), { kind: 'ignore' }],
    ['OS and Meta alone keep recording', press('OS'), { kind: 'ignore' }],
    ['Escape cancels', press('Escape'), { kind: 'cancel' }],
    ['Shift+Ctrl+K stores only the held modifiers, the key in lower case', press('K', { ctrlKey: true, shiftKey: true }),
      { kind: 'store', combo: { ctrl: true, shift: true, key: 'k' } }],
    ['a plain key', press('F5'), { kind: 'store', combo: { key: 'f5' } }],
    ['Meta and Alt', press('j', { metaKey: true, altKey: true }), { kind: 'store', combo: { meta: true, alt: true, key: 'j' } }],
  ])('%s', (_why, e, expected) => expect(recordKey(e)).toEqual(expected));
});

describe('harness rows', () => {
  const info = (id: string, windows: boolean, authed = false, wsl = false) => ({ id, windows, wsl, authed });
  it.each([
    ['found, OAuth, signed in', info('claude', true, true), { kind: 'signed-in' }],
    ['found, OAuth, not signed in', info('codex', true), { kind: 'sign-in' }],
    ['found through WSL, OAuth, not signed in', info('grok', false, false, true), { kind: 'sign-in' }],
    ['found, API key agent', info('qwen', true), { kind: 'none' }],
    ['missing, npm-installable', info('kimi', false), { kind: 'install', title: 'Install via npm (@moonshot-ai/kimi-code)' }],
    ['missing, not installable', info('aider', false), { kind: 'not-found' }],
  ])('%s', (_why, i, action) => expect(harnessAction(i)).toEqual(action));

  it('groups as the launcher does and leaves empty groups out', () => {
    const groups = harnessGroups([info('opencode', false), info('codex', true), info('claude', true, true), info('gemini', true), info('aider', false)]);
    expect(groups.map((g) => [g.label, g.rows.map((r) => r.id)])).toEqual([
      ['Ready', ['claude', 'gemini']],
      ['Installed · sign in', ['codex']],
      ['Available to install', ['opencode']],
    ]);
    expect(groups[0]!.rows[1]!.deprecation).toMatch(/sunset/i);
    expect(harnessGroups([])).toEqual([]);
  });
});

describe('default distro choices', () => {
  it.each([
    ['none found', [], '', ['Auto · first detected']],
    ['found, auto', ['Ubuntu', 'Debian'], '', ['Auto · first detected (Ubuntu)', 'Ubuntu', 'Debian']],
    ['a stored one no longer installed stays, marked', ['Ubuntu'], 'Arch', ['Auto · first detected (Ubuntu)', 'Ubuntu', 'Arch (not detected)']],
    ['a stored one that is found', ['Ubuntu', 'Debian'], 'Debian', ['Auto · first detected (Ubuntu)', 'Ubuntu', 'Debian']],
  ])('%s', (_why, distros, stored, labels) => expect(distroOptions(distros, stored).map((o) => o.label)).toEqual(labels));
});
