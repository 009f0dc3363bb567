// Whether a terminal's recent output ends waiting for the user: a yes/no
// question, a password or "press enter" prompt, a menu, a pager. A final
// shell prompt means the program is done, not waiting.

/* eslint-disable no-control-regex */
const OSC = /\x1b\][\s\S]*?(?:\x07|\x1b\\)/g;
const CSI = /\x1b\[[\x30-\x3f]*[\x20-\x2f]*[\x40-\x7e]/g;
const TWO_CHAR_ESCAPE = /\x1b[\x40-\x5a\x5c-\x5f]/g;
const CONTROL_CHARS = /[\x00-\x08\x0b\x0c\x0e-\x1f\x7f]/g;
/* eslint-enable no-control-regex */

export function stripTerminalControls(text: string): string {
  return text.replace(OSC, '').replace(CSI, '').replace(TWO_CHAR_ESCAPE, '').replace(CONTROL_CHARS, '');
}

// Any of these anywhere in the recent output means a question is open.
const WAITING_ANYWHERE: readonly RegExp[] = [
  /\(\s*y(?:es)?\s*\/\s*n(?:o)?\s*\)/i,
  /\[\s*y(?:es)?\s*\/\s*n(?:o)?\s*\]/i,
  /\by\s*\/\s*n\b/i,
  /\byes\s*\/\s*no\b/i,
  /press\s+(?:enter|return|any key)/i,
  /password(?:\s+for\b[^:\n]*)?:\s*$/im,
  /passphrase[^:\n]*:\s*$/im,
  /[❯▸▶➤→»]\s*\d/,
  /\boverwrite\b[^?\n]*\?/i,
];

const SHELL_PROMPT_END = /[$#>%❯]\s*$/;
const WAITING_LAST_LINE: readonly RegExp[] = [/\?\s*$/, /^\s*:\s*$/, /\(END\)\s*$/i, /--\s*more\s*--/i];

export function isAwaitingPrompt(text: string): boolean {
  const plain = stripTerminalControls(text);
  if (WAITING_ANYWHERE.some((pattern) => pattern.test(plain))) return true;
  const lines = plain.split(/\r?\n/).filter((line) => line.trim() !== '');
  if (lines.length === 0) return false;
  const last = lines[lines.length - 1]!.trim();
  if (SHELL_PROMPT_END.test(last)) return false;
  return WAITING_LAST_LINE.some((pattern) => pattern.test(last));
}
