// The custom theme editor's model: a new theme copied from a base, the
// editor's session (every edit is saved at once so the page previews it;
// cancelling a new theme removes it and brings the previous one back), and
// the lists of fields and font suggestions.

import type { ThemeState } from './themeStore';
import type { AnsiName, Theme, ThemeVar } from './themes';

export function randomBase36(length: number, random: () => number = Math.random): string {
  let out = '';
  for (let i = 0; i < length; i += 1) out += Math.floor(random() * 36).toString(36);
  return out;
}

export function newCustomTheme(base: Theme, random: () => number = Math.random): Theme {
  const theme: Theme = {
    id: `custom-${randomBase36(7, random)}`,
    label: `${base.label} custom`,
    vars: { ...base.vars },
    term: { ...base.term },
    custom: true,
  };
  if (base.font) theme.font = { ...base.font };
  return theme;
}

type ThemeOps = Pick<ThemeState, 'themeId' | 'saveCustomTheme' | 'removeCustomTheme' | 'setTheme'>;

export interface EditorSession {
  theme(): Theme;
  edit(change: (theme: Theme) => Theme): void;
  // "Save preset": the label trimmed ("Custom" when empty).
  finish(): void;
  // "Cancel", "×" or a press outside the panel.
  cancel(): void;
}

export function openEditor(ops: () => ThemeOps, existing: Theme | null, base: Theme, random?: () => number): EditorSession {
  const previousId = ops().themeId;
  const isNew = existing === null;
  let current = existing ?? newCustomTheme(base, random);
  ops().saveCustomTheme(current);
  return {
    theme: () => current,
    edit(change) {
      current = change(current);
      ops().saveCustomTheme(current);
    },
    finish() {
      current = { ...current, label: current.label.trim() || 'Custom' };
      ops().saveCustomTheme(current);
    },
    cancel() {
      if (!isNew) return;
      ops().removeCustomTheme(current.id);
      ops().setTheme(previousId);
    },
  };
}

// An empty font text removes the override.
export function withFont(theme: Theme, which: 'mono' | 'ui', value: string): Theme {
  const font = { ...(theme.font ?? {}) };
  if (value.trim()) font[which] = value;
  else delete font[which];
  const next: Theme = { ...theme };
  if (Object.keys(font).length > 0) next.font = font;
  else delete next.font;
  return next;
}

export const CHROME_FIELDS: readonly { name: ThemeVar; label: string }[] = [
  { name: 'accent-cyan', label: 'Accent cyan' },
  { name: 'accent-magenta', label: 'Accent magenta' },
  { name: 'ink-950', label: 'Ink 950 (deepest)' },
  { name: 'ink-900', label: 'Ink 900 (pane bg)' },
  { name: 'ink-800', label: 'Ink 800' },
  { name: 'ink-700', label: 'Ink 700' },
  { name: 'ink-600', label: 'Ink 600' },
];

export const TERMINAL_FIELDS: readonly { name: 'foreground' | 'cursor' | AnsiName; label: string }[] = [
  { name: 'foreground', label: 'Foreground' },
  { name: 'cursor', label: 'Cursor' },
  { name: 'black', label: 'black' }, { name: 'red', label: 'red' }, { name: 'green', label: 'green' },
  { name: 'yellow', label: 'yellow' }, { name: 'blue', label: 'blue' }, { name: 'magenta', label: 'magenta' },
  { name: 'cyan', label: 'cyan' }, { name: 'white', label: 'white' },
  { name: 'brightBlack', label: 'br. black' }, { name: 'brightRed', label: 'br. red' }, { name: 'brightGreen', label: 'br. green' },
  { name: 'brightYellow', label: 'br. yellow' }, { name: 'brightBlue', label: 'br. blue' }, { name: 'brightMagenta', label: 'br. magenta' },
  { name: 'brightCyan', label: 'br. cyan' }, { name: 'brightWhite', label: 'br. white' },
];

export const MONO_FONT_SUGGESTIONS = [
  '"JetBrains Mono", monospace', '"Cascadia Code", monospace', '"Fira Code", monospace', '"Hack", monospace',
  'Consolas, monospace', '"Geist Mono", monospace', 'ui-monospace, monospace',
];

export const UI_FONT_SUGGESTIONS = [
  'system-ui, sans-serif', '"Inter", sans-serif', '"Segoe UI", sans-serif', '"Space Grotesk", sans-serif', 'ui-sans-serif, sans-serif',
];
