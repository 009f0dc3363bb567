// Text typed into a running shell must stay one word whatever it holds: a
// file named "$(rm -rf ~)" names a file, never runs something. Each shell
// family has its own quotes, so the started program decides.

import { hasControlCharacters, posixQuoted } from './shellPathText';

export type ShellFamily = 'posix' | 'powershell';

const baseName = (program: string): string => program.split(/[\\/]/).pop() ?? program;

export function shellFamilyOf(program: string | undefined): ShellFamily {
  const name = baseName(program ?? '').toLowerCase().replace(/\.exe$/, '');
  return name === 'pwsh' || name === 'powershell' ? 'powershell' : 'posix';
}

// PowerShell doubles a quote inside, and counts the typographic single
// quotes as quotes too.
export function quoteForShell(text: string, family: ShellFamily): string {
  if (family === 'powershell') return `'${text.replace(/['\u2018\u2019\u201a\u201b]/g, '$&$&')}'`;
  return posixQuoted(text);
}

// A path with a line feed or an escape in it would run as typed keys
// whatever the quotes, so such a path is never typed.
export const isTypeablePath = (path: string): boolean => path !== '' && !hasControlCharacters(path);

// Pasted text keeps its lines but loses Windows line ends.
export const pasteText = (text: string): string => text.replace(/\r\n/g, '\n');
