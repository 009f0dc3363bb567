// Text typed into a running shell must stay one word whatever it holds: a
// file named "$(rm -rf ~)" names a file, never runs something. Each shell
// family has its own quotes, so the started program decides.

export type ShellFamily = 'posix' | 'fish' | 'powershell';

const baseName = (program: string): string => program.split(/[\\/]/).pop() ?? program;

export function shellFamilyOf(program: string | undefined): ShellFamily {
  const name = baseName(program ?? '').toLowerCase().replace(/\.exe$/, '');
  if (name === 'pwsh' || name === 'powershell') return 'powershell';
  return name === 'fish' ? 'fish' : 'posix';
}

// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;

export const hasControlCharacters = (text: string): boolean => CONTROL.test(text);

// POSIX single quotes take everything literally but a quote, which closes,
// is escaped, and reopens.
export const posixQuoted = (text: string): string => `'${text.replace(/'/g, `'\\''`)}'`;

// Fish reads a backslash inside single quotes as an escape of a quote or of
// itself, so both are escaped; PowerShell doubles a quote inside, and counts
// the typographic single quotes as quotes too.
export function quoteForShell(text: string, family: ShellFamily): string {
  if (family === 'powershell') return `'${text.replace(/['\u2018\u2019\u201a\u201b]/g, '$&$&')}'`;
  if (family === 'fish') return `'${text.replace(/[\\']/g, '\\$&')}'`;
  return posixQuoted(text);
}

// A path with a line feed or an escape in it would run as typed keys
// whatever the quotes, so such a path is never typed.
export const isTypeablePath = (path: string): boolean => path !== '' && !hasControlCharacters(path);

// Pasted text keeps its lines but loses Windows line ends.
export const pasteText = (text: string): string => text.replace(/\r\n/g, '\n');
