// Themes: the built-in table, which theme an id resolves to, the CSS
// variables and terminal colours a theme gives, the store's operations, the
// editor session (cancelling a new theme restores the previous one), and
// the colour conversions of the editor.

import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../../base/model/storage';
import { channelsToHex, hexToChannels, pickerHex } from './colors';
import { newCustomTheme, openEditor, withFont } from './themeEditor';
import { applyThemeTo, createThemeStore, resolveTheme, terminalColors, themeCssVariables } from './themeStore';
import { ANSI_NAMES, BUILTIN_THEMES, THEME_VARS, type Theme } from './themes';

const custom = (id: string): Theme => ({ ...newCustomTheme(BUILTIN_THEMES[3]!), id });

describe('built-in themes', () => {
  it('are the sixteen, in order, complete, with hex terminal colours and channel texts', () => {
    expect(BUILTIN_THEMES.map((t) => t.id)).toEqual([
      'zarnholt', 'tokyo-night', 'catppuccin-mocha', 'dracula', 'nord', 'gruvbox', 'synthwave', 'amber-crt', 'green-phosphor',
      'crimson-eclipse', 'edgerunners', 'glacier', 'ultraviolet', 'graphite', 'ember', 'sepia-terminal',
    ]);
    for (const t of BUILTIN_THEMES) {
      for (const v of THEME_VARS) expect(t.vars[v], `${t.id} ${v}`).toMatch(/^\d{1,3} \d{1,3} \d{1,3}$/);
      for (const c of [...ANSI_NAMES, 'foreground', 'cursor', 'cursorAccent'] as const) expect(t.term[c], `${t.id} ${c}`).toMatch(/^#[0-9a-fA-F]{6}$/);
      expect(t.term.selectionBackground).toMatch(/^rgba\(/);
      expect(t.font).toBeUndefined();
    }
    expect(BUILTIN_THEMES.filter((t) => t.mono).map((t) => t.id)).toEqual(['amber-crt', 'green-phosphor', 'glacier', 'ultraviolet', 'graphite', 'ember', 'sepia-terminal']);
  });

  it.each([
    ['zarnholt', '94 232 255', '255 77 210', '6 8 15', '10 14 26', '#E6EDFF'],
    ['nord', '136 192 208', '180 142 173', '36 41 51', '46 52 64', '#d8dee9'],
    ['amber-crt', '255 176 0', '255 120 0', '10 7 2', '18 12 4', '#ffb000'],
    ['sepia-terminal', '214 178 122', '196 148 96', '10 7 3', '18 13 7', '#e6d2ac'],
  ])('%s has its character', (id, cyan, magenta, i950, i900, fg) => {
    const t = BUILTIN_THEMES.find((x) => x.id === id)!;
    expect([t.vars['accent-cyan'], t.vars['accent-magenta'], t.vars['ink-950'], t.vars['ink-900'], t.term.foreground]).toEqual([cyan, magenta, i950, i900, fg]);
  });

  it('the single-hue amber theme keeps its two reds', () => {
    const t = BUILTIN_THEMES.find((x) => x.id === 'amber-crt')!;
    expect([t.term.red, t.term.brightRed, t.vars['ink-600']]).toEqual(['#ff5f5f', '#ff8080', '58 41 15']);
  });
});

describe('resolving the selected id', () => {
  it.each([
    ['a built-in id', 'nord', [], 'nord'],
    ['a custom id', 'custom-abc', [custom('custom-abc')], 'custom-abc'],
    ['a custom theme shadows a built-in of the same id', 'nord', [custom('nord')], 'nord'],
    ['an unknown id gives the first built-in', 'gone', [], 'zarnholt'],
  ])('%s', (_what, id, customs, expected) => {
    const t = resolveTheme(id, customs);
    expect(t.id).toBe(expected);
    if (customs.length) expect(t.custom).toBe(true);
  });

  it('a stored theme id that names no theme applies the first built-in', () => {
    const storage = memoryStorage({ 'zarnholt-theme': JSON.stringify({ state: { themeId: 'deleted', customThemes: [] }, version: 2 }) });
    const s = createThemeStore({ storage }).getState();
    expect(resolveTheme(s.themeId, s.customThemes).id).toBe('zarnholt');
  });
});

describe('what a theme sets', () => {
  it('sets the seven variables, the shell background and both fonts on the element', () => {
    const el = document.createElement('div');
    applyThemeTo(el, BUILTIN_THEMES.find((t) => t.id === 'dracula')!);
    expect(el.style.getPropertyValue('--accent-cyan')).toBe('139 233 253');
    expect(el.style.getPropertyValue('--ink-950')).toBe('26 27 35');
    expect(el.style.getPropertyValue('--ink-600')).toBe('98 114 164');
    expect(el.style.getPropertyValue('--term-font')).toBe('"JetBrains Mono", "Geist Mono", "Cascadia Code", Consolas, monospace');
    expect(el.style.getPropertyValue('--ui-font')).toBe('system-ui, -apple-system, sans-serif');
  });

  it('builds the shell background from the accents and inks', () => {
    expect(themeCssVariables(BUILTIN_THEMES[0]!)['--app-shell-bg']).toBe([
      'radial-gradient(120% 85% at 50% -18%, rgba(94, 232, 255, 0.42), transparent 72%)',
      'radial-gradient(100% 90% at 100% 122%, rgba(255, 77, 210, 0.36), transparent 70%)',
      'radial-gradient(90% 85% at 0% 118%, rgba(94, 232, 255, 0.24), transparent 68%)',
      'linear-gradient(155deg, rgb(12, 18, 32) 0%, rgb(6, 8, 15) 50%, rgb(10, 14, 26) 100%)',
    ].join(', '));
  });

  it('a theme with fonts sets them', () => {
    const vars = themeCssVariables({ ...custom('c'), font: { mono: '"Hack", monospace', ui: '"Inter", sans-serif' } });
    expect([vars['--term-font'], vars['--ui-font']]).toEqual(['"Hack", monospace', '"Inter", sans-serif']);
  });

  it('gives the terminals the palette over a transparent background', () => {
    const colors = terminalColors(BUILTIN_THEMES[0]!);
    expect(colors).toMatchObject({ foreground: '#E6EDFF', brightWhite: '#FFFFFF', selectionBackground: 'rgba(94, 232, 255, 0.25)' });
    expect(colors.background).toBe('rgba(10, 14, 26, 0)');
  });
});

describe('the theme store', () => {
  const store = () => createThemeStore({ storage: memoryStorage() });

  it('saving a custom theme appends or replaces it, marks it custom and selects it', () => {
    const s = store();
    s.getState().saveCustomTheme({ ...custom('c1'), custom: false });
    s.getState().saveCustomTheme({ ...custom('c1'), label: 'renamed' });
    s.getState().saveCustomTheme(custom('c2'));
    expect(s.getState().customThemes.map((t) => [t.id, t.label, t.custom])).toEqual([['c1', 'renamed', true], ['c2', 'Dracula custom', true]]);
    expect(s.getState().themeId).toBe('c2');
  });

  it.each([
    ['deleting the selected custom theme selects zarnholt', 'c1', 'zarnholt'],
    ['deleting another one keeps the selection', 'c2', 'c1'],
  ])('%s', (_what, removed, selected) => {
    const s = store();
    s.getState().saveCustomTheme(custom('c2'));
    s.getState().saveCustomTheme(custom('c1'));
    s.getState().removeCustomTheme(removed);
    expect(s.getState().themeId).toBe(selected);
  });

  it('drops stored custom themes that lack their colours', () => {
    const storage = memoryStorage({ 'zarnholt-theme': JSON.stringify({ state: { themeId: 'ok', customThemes: [custom('ok'), { id: 'broken' }] }, version: 2 }) });
    expect(createThemeStore({ storage }).getState().customThemes.map((t) => t.id)).toEqual(['ok']);
  });
});

describe('the custom theme editor', () => {
  it('a new theme copies its base under a fresh id and is saved and selected at once', () => {
    const t = newCustomTheme(BUILTIN_THEMES[4]!, () => 0.5);
    expect(t).toMatchObject({ id: 'custom-iiiiiii', label: 'Nord custom', custom: true, vars: BUILTIN_THEMES[4]!.vars });
    expect(t.vars).not.toBe(BUILTIN_THEMES[4]!.vars);
  });

  it('cancelling a new theme removes it and restores the previous theme exactly', () => {
    const s = createThemeStore({ storage: memoryStorage() });
    s.getState().setTheme('gruvbox');
    const before = themeCssVariables(resolveTheme(s.getState().themeId, s.getState().customThemes));
    const session = openEditor(() => s.getState(), null, BUILTIN_THEMES[0]!);
    session.edit((t) => ({ ...t, vars: { ...t.vars, 'accent-cyan': '1 2 3' } }));
    expect(resolveTheme(s.getState().themeId, s.getState().customThemes).vars['accent-cyan']).toBe('1 2 3');
    session.cancel();
    expect(s.getState().customThemes).toEqual([]);
    expect(themeCssVariables(resolveTheme(s.getState().themeId, s.getState().customThemes))).toEqual(before);
  });

  it('cancelling an edited existing theme keeps what was saved; saving trims the label', () => {
    const s = createThemeStore({ storage: memoryStorage() });
    s.getState().saveCustomTheme(custom('mine'));
    const session = openEditor(() => s.getState(), s.getState().customThemes[0]!, BUILTIN_THEMES[0]!);
    session.edit((t) => ({ ...t, label: '   ' }));
    session.cancel();
    expect(s.getState().customThemes.map((t) => t.id)).toEqual(['mine']);
    session.finish();
    expect(s.getState().customThemes[0]!.label).toBe('Custom');
  });

  it.each([
    [{}, 'mono', '"Hack", monospace', { mono: '"Hack", monospace' }],
    [{ mono: 'x', ui: 'y' }, 'mono', '  ', { ui: 'y' }],
    [{ ui: 'y' }, 'ui', '', undefined],
  ] as const)('font %j with %s = %j', (font, which, value, expected) => {
    expect(withFont({ ...custom('f'), font: { ...font } }, which, value).font).toEqual(expected);
  });

  it.each([
    ['#5ee8ff', '94 232 255'], ['5EE8FF', '94 232 255'], ['#fff', '0 0 0'], ['nope', '0 0 0'], ['#00000g', '0 0 0'],
  ])('hex %s → channels %s', (hex, channels) => {
    expect(hexToChannels(hex)).toBe(channels);
  });

  it.each([
    ['94 232 255', '#5ee8ff'], ['300 -4 12.4', '#ff000c'], ['a b c', '#000000'], ['', '#000000'],
  ])('channels %j → hex %s', (channels, hex) => {
    expect(channelsToHex(channels)).toBe(hex);
  });

  it.each([['#A0FFCC', '#A0FFCC'], ['rgba(1, 2, 3, 0.5)', '#000000'], ['#abc', '#000000']])('picker shows %s as %s', (c, shown) => {
    expect(pickerHex(c)).toBe(shown);
  });
});
