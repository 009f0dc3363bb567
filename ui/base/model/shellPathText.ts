// The text that names a file path at a shell prompt. Paths come from outside
// (dropped files, captures), and the text is typed into a live shell, so
// anything beyond plain path characters is quoted: a name such as
// "$(cmd) a.png" or "a;b" must name the file, never run something. Every
// shell on this platform is POSIX, so single quotes (with '\'' for a quote
// inside) are the safe form; a host path whose only unusual character is a
// blank keeps its plain double quotes.

const PLAIN = /^[A-Za-z0-9_./:@%+=,-]+$/;
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f\u007f]/;

export const hasControlCharacters = (path: string): boolean => CONTROL.test(path);

// POSIX single quotes take everything literally but a quote, which closes,
// is escaped, and reopens.
export const posixQuoted = (text: string): string => `'${text.replace(/'/g, `'\\''`)}'`;

function stripExtendedPrefix(path: string): string {
  if (path.startsWith('\\\\?\\UNC\\')) return `\\\\${path.slice(8)}`;
  if (path.startsWith('\\\\?\\')) return path.slice(4);
  return path;
}

export function shellPathText(path: string, wsl: boolean): string {
  const p = stripExtendedPrefix(path);
  if (wsl) {
    const drive = /^([A-Za-z]):[\\/]/.exec(p);
    const text = drive ? `/mnt/${drive[1]!.toLowerCase()}/${p.slice(3).replace(/\\/g, '/')}` : p.replace(/\\/g, '/');
    return PLAIN.test(text) ? text : posixQuoted(text);
  }
  if (PLAIN.test(p)) return p;
  if (PLAIN.test(p.replace(/ /g, ''))) return `"${p}"`;
  return posixQuoted(p);
}
