// What the console types into its agent's terminal: the attached file's
// reference in the form the agent understands, the question, and the line
// end of the shell. The reference is quoted for the shell that really runs
// in the terminal (PowerShell or a POSIX shell), whatever kind the block
// asked for.

import { posixQuoted } from '../../../base/model/shellPathText';
import { quoteForShell, shellFamilyOf, type ShellFamily } from '../../../base/model/shellQuoting';
import type { Block } from '../../../workspace/model/types';

// Path characters that mean nothing to a shell, plus the blank and the
// backslash of Windows paths, which double quotes keep literal. Anything
// else (such as "$(cmd)", a quote or ";") would act when the text reaches a
// shell prompt, which happens whenever no agent is running, so such a path
// is single-quoted in full.
const QUIET_PATH = /^[A-Za-z0-9_./:@%+=,\\ -]*$/;
const hasMetacharacters = (path: string) => !QUIET_PATH.test(path) || path.endsWith('\\');

function stripExtendedPrefix(path: string): string {
  if (path.startsWith('\\\\?\\UNC\\')) return `\\\\${path.slice(8)}`;
  if (path.startsWith('\\\\?\\')) return path.slice(4);
  return path;
}

// `family` is that of the program the terminal runs.
export function fileReference(path: string, wsl: boolean, family: ShellFamily = 'posix'): string {
  let p = stripExtendedPrefix(path);
  if (wsl) {
    const drive = /^([A-Za-z]):[\\/]/.exec(p);
    p = drive ? `/mnt/${drive[1]!.toLowerCase()}/${p.slice(3).replace(/\\/g, '/')}` : p.replace(/\\/g, '/');
    return p.includes(' ') || hasMetacharacters(p) ? posixQuoted(p) : p;
  }
  if (hasMetacharacters(p)) return quoteForShell(p, family);
  return p.includes(' ') ? `"${p}"` : p;
}

export function questionPrefix(agent: string | undefined, reference: string | undefined): string {
  if (reference === undefined) return '';
  if (agent === 'claude') return `@${reference} `;
  if (agent === 'aider') return `${reference} `;
  return `Regarding ${reference} — `;
}

export const isWslConsole = (block: Pick<Block, 'shell'>): boolean => block.shell === 'wsl';

// The text written to the terminal for a question, or null when it is
// blank; `program` is the one the terminal's session started.
export function questionData(
  block: Pick<Block, 'agent' | 'shell'>, file: string | undefined, question: string, program: string | undefined,
): string | null {
  const text = question.trim();
  if (!text) return null;
  const wsl = isWslConsole(block);
  const prefix = questionPrefix(block.agent, file === undefined ? undefined : fileReference(file, wsl, shellFamilyOf(program)));
  return `${prefix}${text}${wsl ? '\n' : '\r'}`;
}

// The file the console talks about: the pinned one, else the editor's
// active file, else the one it last followed.
export function attachedFile(block: Pick<Block, 'contextFile' | 'contextPinned'>, activePath: string | undefined): string | undefined {
  if (block.contextPinned) return block.contextFile;
  return activePath ?? block.contextFile;
}
