// The lines typed into a new session: the shell-integration snippet that
// makes the shell report its folder (OSC 7) before each prompt, and the line
// that starts the block's program. Both follow the program that was actually
// started. The snippets are typed, so the user's own start-up files stay as
// they are and run as always.

import { shellFamilyOf, isTypeablePath } from '../../../base/model/shellQuoting';
import { shellPathText } from '../../../base/model/shellPathText';

export const BASH_SNIPPET =
  `__zarn_osc7() { printf '\\e]7;file://%s%s\\e\\\\' "\${HOSTNAME:-localhost}" "$PWD"; }; ` +
  `PROMPT_COMMAND="__zarn_osc7;\${PROMPT_COMMAND}"; __zarn_osc7; clear`;

export const ZSH_SNIPPET =
  `__zarn_osc7() { printf '\\e]7;file://%s%s\\e\\\\' "\${HOST:-localhost}" "$PWD"; }; ` +
  `precmd_functions+=(__zarn_osc7); __zarn_osc7; clear`;

// Fish reads "\\" inside single quotes as one backslash.
export const FISH_SNIPPET =
  `function __zarn_osc7 --on-event fish_prompt; printf '\\e]7;file://%s%s\\e\\\\\\\\' "$hostname" "$PWD"; end; ` +
  `__zarn_osc7; clear`;

export const POWERSHELL_SNIPPET =
  `$global:__zarn_esc = [char]27; $global:__zarn_bel = [char]7; $global:__zarn_orig_prompt = $function:prompt; ` +
  `function global:prompt { Write-Host -NoNewline ($global:__zarn_esc + "]7;file:///" + ($PWD.Path -replace '\\\\','/') + $global:__zarn_bel); & $global:__zarn_orig_prompt }; Clear-Host`;

const baseName = (program: string): string => (program.split(/[\\/]/).pop() ?? program).toLowerCase();

// Bash, zsh, fish and PowerShell get their own snippet; any other shell (or
// an unknown program) none, since each snippet is a syntax error elsewhere.
export function snippetFor(program: string | undefined): string {
  if (!program) return '';
  const name = baseName(program).replace(/\.exe$/, '');
  if (name === 'bash') return `${BASH_SNIPPET}\n`;
  if (name === 'zsh') return `${ZSH_SNIPPET}\n`;
  if (name === 'fish') return `${FISH_SNIPPET}\n`;
  if (name === 'pwsh' || name === 'powershell') return `${POWERSHELL_SNIPPET}\r`;
  return '';
}

export const lineEndFor = (program: string | undefined): string =>
  shellFamilyOf(program) === 'powershell' ? '\r' : '\n';

// The line that runs `path`, or null when the path cannot be typed safely.
export function programLine(path: string, program: string | undefined): string | null {
  if (!isTypeablePath(path)) return null;
  const quoted = shellPathText(path, program);
  return shellFamilyOf(program) === 'powershell' ? `& ${quoted}\r` : `${quoted}\n`;
}
