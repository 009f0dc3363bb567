// Each shell's snippet in the real shell: typed in, it reports the folder at
// once and again at the prompt after a `cd`, in the form the pane reads.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { osc7Folder } from './parserHooks';
import { snippetFor } from './shellLines';

const installed = (shell: string) => spawnSync(shell, ['-c', 'exit 0']).status === 0;
const folder = mkdtempSync(join(tmpdir(), 'zarn osc7 '));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

// [shell, its arguments without start-up files, what its prompt runs]
const SHELLS: [string, string[], string][] = [
  ['bash', ['--norc', '--noprofile'], 'eval "$PROMPT_COMMAND"'],
  ['zsh', ['-f'], 'for f in $precmd_functions; do $f; done'],
  ['fish', ['--no-config'], 'emit fish_prompt'],
];

const reports = (output: string): (string | null)[] =>
  [...output.matchAll(/\x1b\]7;([^\x1b\x07]*)\x1b\\/g)].map((m) => osc7Folder(m[1]!));

describe('the folder report of each shell', () => {
  it.each(SHELLS)('%s reports its folder', (shell, args, prompt) => {
    if (!installed(shell)) return;
    // "clear" needs a terminal; the rest is the snippet as typed.
    const snippet = snippetFor(`/usr/bin/${shell}`).replace(/; clear\n$/, '');
    const run = spawnSync(shell, [...args, '-c', `${snippet}\ncd '${folder}'\n${prompt}`], {
      encoding: 'utf8', cwd: tmpdir(), env: { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: '/nonexistent' },
    });
    expect(run.stderr).toBe('');
    expect(reports(run.stdout)).toEqual([tmpdir(), folder]);
  });
});
