// Every typed path, read back by a real bash: the shell must see exactly the
// original path as one word, whatever the name holds.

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
  '/tmp/ünïcødé ✓.png',
  "/tmp/'''.png",
];

function echoedByBash(typed: string[]): string[] {
  const script = typed.map((t) => `printf '%s\\n' ${t}\n`).join('');
  const run = spawnSync('bash', ['--norc', '--noprofile'], { input: script, encoding: 'utf8', cwd: '/', env: { PATH: process.env.PATH ?? '/usr/bin:/bin', HOME: '/nonexistent' } });
  expect(run.status, run.stderr).toBe(0);
  return run.stdout.split('\n').slice(0, -1);
}

describe('shellPathText at a real bash prompt', () => {
  it.each([false, true])('every path comes back whole (wsl %s)', (wsl) => {
    const typed = NASTY.map((p) => shellPathText(p, wsl));
    const expected = wsl ? NASTY.map((p) => p.replace(/\\/g, '/')) : NASTY;
    expect(echoedByBash(typed)).toEqual(expected);
  });

  it('a WSL drive path becomes its mount path', () => {
    expect(echoedByBash([shellPathText("C:\\Users\\Ann O'Neil\\shot 1.png", true)])).toEqual(["/mnt/c/Users/Ann O'Neil/shot 1.png"]);
  });
});
