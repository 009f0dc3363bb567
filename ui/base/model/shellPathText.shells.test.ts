// Every typed path, read back by each real shell installed here: the shell
// must see exactly the original path as one word, whatever the name holds.

import { spawnSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { shellPathText } from './shellPathText';

const NASTY = [
  '/tmp/plain.png',
  '/tmp/my shots/a b.png',
  '/tmp/$(touch pwned) a.png',
  '/tmp/`id`.png',
  "/tmp/it's here.png",
  '/tmp/a;b&c|d.png',
  '/tmp/"quoted" $HOME.png',
  '/tmp/star*?[x].png',
  '/tmp/~tilde/!bang #hash.png',
  '/tmp/back\\slash.png',
  "/tmp/back\\'quote.png",
  '/tmp/trailing\\',
  '/tmp/ünïcødé ✓.png',
  "/tmp/'''.png",
  '/tmp/(paren){brace}.png',
];

const installed = (shell: string) => spawnSync(shell, ['-c', 'exit 0']).status === 0;

// Each shell runs a script of `printf` lines, one per typed path.
const SHELLS: [string, string[]][] = [
  ['bash', ['--norc', '--noprofile']],
  ['sh', []],
  ['zsh', ['-f']],
  ['fish', ['--no-config']],
];

function echoedBy(shell: string, args: string[], typed: string[]): string[] {
  const script = typed.map((t) => `printf '%s\\n' ${t}\n`).join('');
  const run = spawnSync(shell, [...args, '-c', script], { encoding: 'utf8', cwd: '/', env: { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: '/nonexistent' } });
  expect(run.status, run.stderr).toBe(0);
  return run.stdout.split('\n').slice(0, -1);
}

describe('shellPathText at a real shell prompt', () => {
  for (const [shell, args] of SHELLS) {
    it.skipIf(!installed(shell)).each([false, true])(`${shell}: every path comes back whole (wsl %s)`, (wsl) => {
      const typed = NASTY.map((p) => shellPathText(p, shell, wsl));
      const expected = wsl ? NASTY.map((p) => p.replace(/\\/g, '/')) : NASTY;
      expect(echoedBy(shell, args, typed)).toEqual(expected);
    });
  }

  it('a WSL drive path becomes its mount path', () => {
    expect(echoedBy('bash', [], [shellPathText("C:\\Users\\Ann O'Neil\\shot 1.png", 'bash', true)])).toEqual(["/mnt/c/Users/Ann O'Neil/shot 1.png"]);
  });
});
