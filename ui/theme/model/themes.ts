// The theme record and the sixteen built-in themes. A theme is seven chrome
// colours (channel texts "r g b", set as CSS variables) and a terminal
// palette; single-hue themes draw everything in shades of one colour.

export const THEME_VARS = ['ink-950', 'ink-900', 'ink-800', 'ink-700', 'ink-600', 'accent-cyan', 'accent-magenta'] as const;
export type ThemeVar = (typeof THEME_VARS)[number];

export const ANSI_NAMES = [
  'black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white',
  'brightBlack', 'brightRed', 'brightGreen', 'brightYellow', 'brightBlue', 'brightMagenta', 'brightCyan', 'brightWhite',
] as const;
export type AnsiName = (typeof ANSI_NAMES)[number];

export type TerminalPalette = {
  foreground: string;
  cursor: string;
  cursorAccent: string;
  selectionBackground: string;
} & Record<AnsiName, string>;

export interface Theme {
  id: string;
  label: string;
  mono?: boolean;
  vars: Record<ThemeVar, string>;
  term: TerminalPalette;
  font?: { mono?: string; ui?: string };
  custom?: boolean;
}

type Inks = [string, string, string, string, string];

// inks: 950 … 600; ansi: the 16 colours in ANSI order.
function theme(
  id: string, label: string, mono: boolean, inks: Inks, cyan: string, magenta: string,
  fg: string, cursor: string, cursorAccent: string, ansi: string[],
): Theme {
  const term = { foreground: fg, cursor, cursorAccent, selectionBackground: `rgba(${cyan.split(' ').join(', ')}, 0.25)` } as TerminalPalette;
  ANSI_NAMES.forEach((name, i) => { term[name] = ansi[i]!; });
  const [i950, i900, i800, i700, i600] = inks;
  const t: Theme = {
    id, label,
    vars: { 'ink-950': i950, 'ink-900': i900, 'ink-800': i800, 'ink-700': i700, 'ink-600': i600, 'accent-cyan': cyan, 'accent-magenta': magenta },
    term,
  };
  if (mono) t.mono = true;
  return t;
}

export const BUILTIN_THEMES: readonly Theme[] = [
  theme('zarnholt', 'Zarn', false, ['6 8 15', '10 14 26', '12 18 32', '20 27 48', '27 36 64'], '94 232 255', '255 77 210',
    '#E6EDFF', '#5EE8FF', '#06080F', ['#0A0E1A', '#FF4D6D', '#7CFFB2', '#FFD66B', '#5EA8FF', '#FF4DD2', '#5EE8FF', '#E6EDFF',
      '#5A6480', '#FF7088', '#A0FFCC', '#FFE08A', '#8EC4FF', '#FF8AE0', '#9AF1FF', '#FFFFFF']),
  theme('tokyo-night', 'Tokyo Night', false, ['22 22 30', '26 27 38', '36 40 59', '41 46 66', '59 66 97'], '125 207 255', '187 154 247',
    '#c0caf5', '#c0caf5', '#1a1b26', ['#15161e', '#f7768e', '#9ece6a', '#e0af68', '#7aa2f7', '#bb9af7', '#7dcfff', '#a9b1d6',
      '#414868', '#f7768e', '#9ece6a', '#e0af68', '#7aa2f7', '#bb9af7', '#7dcfff', '#c0caf5']),
  theme('catppuccin-mocha', 'Catppuccin Mocha', false, ['17 17 27', '30 30 46', '49 50 68', '69 71 90', '88 91 112'], '148 226 213', '203 166 247',
    '#cdd6f4', '#f5e0dc', '#1e1e2e', ['#45475a', '#f38ba8', '#a6e3a1', '#f9e2af', '#89b4fa', '#f5c2e7', '#94e2d5', '#bac2de',
      '#585b70', '#f38ba8', '#a6e3a1', '#f9e2af', '#89b4fa', '#f5c2e7', '#94e2d5', '#a6adc8']),
  theme('dracula', 'Dracula', false, ['26 27 35', '40 42 54', '50 52 66', '68 71 90', '98 114 164'], '139 233 253', '255 121 198',
    '#f8f8f2', '#f8f8f2', '#282a36', ['#21222c', '#ff5555', '#50fa7b', '#f1fa8c', '#bd93f9', '#ff79c6', '#8be9fd', '#f8f8f2',
      '#6272a4', '#ff6e6e', '#69ff94', '#ffffa5', '#d6acff', '#ff92df', '#a4ffff', '#ffffff']),
  theme('nord', 'Nord', false, ['36 41 51', '46 52 64', '59 66 82', '67 76 94', '76 86 106'], '136 192 208', '180 142 173',
    '#d8dee9', '#d8dee9', '#2e3440', ['#3b4252', '#bf616a', '#a3be8c', '#ebcb8b', '#81a1c1', '#b48ead', '#88c0d0', '#e5e9f0',
      '#4c566a', '#bf616a', '#a3be8c', '#ebcb8b', '#81a1c1', '#b48ead', '#8fbcbb', '#eceff4']),
  theme('gruvbox', 'Gruvbox Dark', false, ['29 32 33', '40 40 40', '50 48 47', '60 56 54', '80 73 69'], '142 192 124', '211 134 155',
    '#ebdbb2', '#ebdbb2', '#282828', ['#282828', '#cc241d', '#98971a', '#d79921', '#458588', '#b16286', '#689d6a', '#a89984',
      '#928374', '#fb4934', '#b8bb26', '#fabd2f', '#83a598', '#d3869b', '#8ec07c', '#ebdbb2']),
  theme('synthwave', 'Synthwave', false, ['13 2 33', '26 8 56', '38 16 76', '52 26 98', '72 40 128'], '0 245 255', '255 45 195',
    '#f5e6ff', '#ff2dc3', '#0d0221', ['#1a0838', '#fe4450', '#72f1b8', '#fede5d', '#36f9f6', '#ff2dc3', '#00f5ff', '#f5e6ff',
      '#495495', '#ff7edb', '#9effd0', '#fff08a', '#6ffcf9', '#ff7ad9', '#7afcff', '#ffffff']),
  theme('amber-crt', 'Amber CRT', true, ['10 7 2', '18 12 4', '28 20 7', '42 30 10', '58 41 15'], '255 176 0', '255 120 0',
    '#ffb000', '#ffcc00', '#0a0702', ['#1a1204', '#ff5f5f', '#ffb000', '#ffc940', '#cc8c00', '#e69e00', '#ffbf33', '#ffd27a',
      '#5c4010', '#ff8080', '#ffc23d', '#ffd966', '#e0a000', '#f2b233', '#ffcf66', '#ffe4a8']),
  theme('green-phosphor', 'Green Phosphor', true, ['1 8 3', '2 14 6', '4 22 10', '8 34 16', '14 50 24'], '0 255 120', '120 255 0',
    '#33ff66', '#66ff99', '#010803', ['#03140a', '#1f9e4a', '#33ff66', '#7dff9e', '#19c24f', '#2ee860', '#5cff85', '#a6ffbf',
      '#145c2e', '#2ebf5a', '#66ff8c', '#a3ffbb', '#29d65e', '#4dff7a', '#85ffa3', '#d9ffe3']),
  theme('crimson-eclipse', 'Crimson Eclipse', false, ['15 2 4', '26 6 9', '38 10 14', '54 16 22', '74 24 32'], '255 90 60', '255 40 80',
    '#ffd9d9', '#ff5a3c', '#0f0204', ['#1a0609', '#ff2850', '#9ee6a0', '#ffb86b', '#ff7a8a', '#ff5a9e', '#ff8a6b', '#ffd9d9',
      '#5a2a30', '#ff5a75', '#b8f0b9', '#ffcf94', '#ff9eab', '#ff85b8', '#ffab94', '#ffffff']),
  theme('edgerunners', 'Edgerunners', false, ['8 8 14', '13 12 22', '20 19 34', '30 28 50', '44 40 72'], '252 238 10', '255 42 109',
    '#ececf6', '#fcee0a', '#0d0c16', ['#0d0c16', '#ff2a6d', '#05ffa1', '#fcee0a', '#00b8ff', '#d300c5', '#00f0ff', '#ececf6',
      '#45425e', '#ff5c8d', '#5cffc0', '#fff35c', '#5cd0ff', '#ff47f0', '#5cf6ff', '#ffffff']),
  theme('glacier', 'Glacier', true, ['2 8 10', '3 14 18', '6 22 28', '10 34 42', '16 50 62'], '120 230 255', '80 200 240',
    '#a6ecff', '#78e6ff', '#020809', ['#05161c', '#5ab8d9', '#78e6ff', '#b3f0ff', '#50c8f0', '#8fd8f0', '#78e6ff', '#d1f5ff',
      '#1e4a58', '#80cde6', '#9cedff', '#ccf5ff', '#7ad6f5', '#a8e2f5', '#9cedff', '#ecfbff']),
  theme('ultraviolet', 'Ultraviolet', true, ['6 3 12', '11 6 22', '18 11 34', '28 18 52', '42 28 76'], '180 130 255', '150 90 255',
    '#d9c8ff', '#b482ff', '#06030c', ['#120a22', '#a070ff', '#b482ff', '#d0b3ff', '#965aff', '#c29aff', '#bfa3ff', '#e6dbff',
      '#3e2a66', '#b894ff', '#c9a6ff', '#e0ccff', '#ab80ff', '#d4b8ff', '#d1bdff', '#f5f0ff']),
  theme('graphite', 'Graphite', true, ['8 8 9', '14 14 16', '22 22 25', '34 34 38', '50 50 56'], '200 200 210', '150 150 160',
    '#d4d4d8', '#c8c8d2', '#0e0e10', ['#18181b', '#a1a1aa', '#c8c8d2', '#e4e4e7', '#8a8a96', '#b4b4be', '#d4d4d8', '#e4e4e7',
      '#52525b', '#b8b8c0', '#dadae0', '#f4f4f5', '#a0a0aa', '#c8c8d0', '#e4e4e7', '#fafafa']),
  theme('ember', 'Ember', true, ['12 3 2', '22 6 4', '34 10 7', '50 16 11', '70 24 16'], '255 120 90', '255 70 50',
    '#ffcdbf', '#ff785a', '#0c0302', ['#1c0805', '#ff4632', '#ff785a', '#ffa07a', '#e0603f', '#ff5f46', '#ff9270', '#ffddd2',
      '#5c2418', '#ff6f5c', '#ff967d', '#ffbb9e', '#f07c5e', '#ff8470', '#ffab90', '#fff0eb']),
  theme('sepia-terminal', 'Sepia Terminal', true, ['10 7 3', '18 13 7', '28 21 12', '42 32 19', '60 46 28'], '214 178 122', '196 148 96',
    '#e6d2ac', '#d6b27a', '#0a0703', ['#1c150c', '#c4946a', '#d6b27a', '#e6c896', '#b08c5a', '#c49c6e', '#d1b48a', '#efe2c8',
      '#5c4a30', '#d4a880', '#e2c290', '#f0d8aa', '#c4a070', '#d4b084', '#dfc6a0', '#f8f0e0']),
];

export const DEFAULT_THEME_ID = 'zarnholt';
