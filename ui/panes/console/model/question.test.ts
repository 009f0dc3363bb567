// What a console question types, per agent and shell, and which file it
// is about.

import { afterEach, describe, expect, it } from 'vitest';
import { harnessMenuRows } from './harnessMenu';
import { localShells } from '../../../workspace/model/localShells';
import { attachedFile, questionData } from './question';

describe('a console question', () => {
  it.each([
    // [what, agent, shell, program that runs, file, typed]
    ['claude, host path with a blank', 'claude', 'pwsh', 'pwsh', 'C:\\My Docs\\a.ts', '@"C:\\My Docs\\a.ts" why?\r'],
    ['codex', 'codex', 'bash', 'bash', '/home/me/a.ts', 'Regarding /home/me/a.ts — why?\r'],
    ['aider', 'aider', 'bash', 'bash', '/src/b.py', '/src/b.py why?\r'],
    ['no agent', undefined, 'bash', 'bash', '/src/b.py', 'Regarding /src/b.py — why?\r'],
    ['no file', 'claude', 'bash', 'bash', undefined, 'why?\r'],
    ['extended prefix stripped', 'codex', 'pwsh', 'pwsh', '\\\\?\\C:\\x\\y.ts', 'Regarding C:\\x\\y.ts — why?\r'],
    // A file name that would run a command at a shell prompt is single-quoted
    // in full, the way the shell that runs reads single quotes.
    ['command substitution', undefined, 'bash', 'bash', '/tmp/$(touch pwned).ts', "Regarding '/tmp/$(touch pwned).ts' — why?\r"],
    ['backticks and a quote', 'aider', 'bash', 'bash', "/tmp/`id` it's.ts", "'/tmp/`id` it'\\''s.ts' why?\r"],
    ['trailing backslash', 'codex', 'pwsh', 'pwsh', 'C:\\dir x\\', "Regarding 'C:\\dir x\\' — why?\r"],
    ['a quote under a real PowerShell', 'aider', 'pwsh', '/usr/bin/pwsh', "x';calc;#.ts", "'x'';calc;#.ts' why?\r"],
    ['a typographic quote under PowerShell', 'aider', 'pwsh', 'pwsh.exe', 'x\u2019;calc;#.ts', "'x\u2019\u2019;calc;#.ts' why?\r"],
    ['a quote where "pwsh" opened the local shell', 'aider', 'pwsh', 'bash', "x';calc;#.ts", "'x'\\'';calc;#.ts' why?\r"],
    ['a quote and a backslash under fish', 'aider', 'bash', '/usr/bin/fish', "x\\';calc;#.ts", "'x\\\\\\';calc;#.ts' why?\r"],
    ['a quote before the program is known', 'aider', 'pwsh', undefined, "x';calc;#.ts", "'x'\\'';calc;#.ts' why?\r"],
  ])('%s', (_what, agent, shell, program, file, typed) => {
    expect(questionData({ agent, shell }, file, '  why?  ', program)).toBe(typed);
  });

  it('sends nothing for a blank question', () => {
    expect(questionData({ agent: 'claude' }, '/a', '   ', 'bash')).toBeNull();
  });
});

// A pane stored with the WSL shell runs inside WSL only where a distribution
// exists; elsewhere it runs the local shell, whose paths stand as they are.
describe('a console question in a pane stored with the WSL shell', () => {
  afterEach(() => localShells.getState().set({ distros: [] }));

  it.each([
    // [what, agent, WSL distributions, file, typed]
    ['claude in WSL', 'claude', ['Ubuntu'], 'C:\\My Docs\\a.ts', "@'/mnt/c/My Docs/a.ts' why?\n"],
    ['UNC extended prefix', 'codex', ['Ubuntu'], '\\\\?\\UNC\\srv\\share\\f.ts', 'Regarding //srv/share/f.ts — why?\n'],
    ['semicolon in WSL', 'claude', ['Ubuntu'], '/tmp/a;b.ts', "@'/tmp/a;b.ts' why?\n"],
    ['no WSL: a backslash stays part of the name', 'claude', [], '/home/me/a\\b.ts', "@'/home/me/a\\b.ts' why?\r"],
    ['no WSL: a plain path as it stands', 'codex', [], '/home/me/a.ts', 'Regarding /home/me/a.ts — why?\r'],
  ])('%s', (_what, agent, distros, file, typed) => {
    localShells.getState().set({ distros });
    expect(questionData({ agent, shell: 'wsl' }, file, '  why?  ', 'bash')).toBe(typed);
  });
});

describe('the attached file', () => {
  it.each([
    ['follows the editor', { contextFile: '/old' }, '/new', '/new'],
    ['keeps the last one without an editor file', { contextFile: '/old' }, undefined, '/old'],
    ['stays pinned', { contextFile: '/old', contextPinned: true }, '/new', '/old'],
    ['none at all', {}, undefined, undefined],
  ])('%s', (_what, block, active, expected) => {
    expect(attachedFile(block, active)).toBe(expected);
  });
});

describe('the harness menu', () => {
  const info = (id: string, windows: boolean, wsl = false) => ({ id, windows, wsl, authed: true });
  it.each([
    ['found agents in table order, the current one even when missing', [info('codex', true), info('claude', false, true), info('aider', false)], 'grok',
      [['claude', true, true], ['codex', true, false], ['grok', false, false]]],
    ['a failed listing keeps the current agent', null, 'codex', [['codex', false, false]]],
    ['a plain shell with a failed listing lists nothing', null, undefined, []],
  ] as const)('%s', (_what, infos, current, rows) => {
    expect(harnessMenuRows(infos, current).map((r) => [r.id, r.found, r.wsl])).toEqual(rows);
  });
});
