// The text that names a file path at a shell prompt, for the program the
// session really runs. Paths come from outside (dropped files, captures,
// attached files, a program to run) and the text is typed into a live shell,
// so anything beyond plain path characters is quoted: a name such as
// "$(cmd) a.png" or "a;b" must name the file, never run something. A path
// whose only unusual character is a blank keeps its plain double quotes.

import { quoteForShell, shellFamilyOf } from './shellQuoting';

export { hasControlCharacters, posixQuoted } from './shellQuoting';

// Characters no shell acts on inside a word. PowerShell reads a backslash
// literally but splits a word at a comma and splats at "@".
const PLAIN = /^[A-Za-z0-9_./:@%+=,-]+$/;
const PLAIN_POWERSHELL = /^[A-Za-z0-9_./:\\-]+$/;

function stripExtendedPrefix(path: string): string {
  if (path.startsWith('\\\\?\\UNC\\')) return `\\\\${path.slice(8)}`;
  if (path.startsWith('\\\\?\\')) return path.slice(4);
  return path;
}

// A Windows path as a WSL shell names it.
function wslPath(path: string): string {
  const drive = /^([A-Za-z]):[\\/]/.exec(path);
  return drive ? `/mnt/${drive[1]!.toLowerCase()}/${path.slice(3).replace(/\\/g, '/')}` : path.replace(/\\/g, '/');
}

// `program` is the one the session started (unknown: a POSIX shell); `wsl`
// says the pane runs in a WSL distribution, where single quotes are used.
export function shellPathText(path: string, program: string | undefined, wsl = false): string {
  const p = stripExtendedPrefix(path);
  const family = shellFamilyOf(program);
  if (wsl) {
    const text = wslPath(p);
    return PLAIN.test(text) ? text : quoteForShell(text, family === 'powershell' ? 'posix' : family);
  }
  const plain = family === 'powershell' ? PLAIN_POWERSHELL : PLAIN;
  if (plain.test(p)) return p;
  if (plain.test(p.replace(/ /g, '')) && !p.endsWith('\\')) return `"${p}"`;
  return quoteForShell(p, family);
}
