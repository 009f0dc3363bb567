// The started program decides the quotes, the snippet and the line that runs a
// program; a path that would run as typed keys gets no line.
import { describe, expect, it } from 'vitest';
import { isTypeablePath, pasteText, shellFamilyOf } from '../../../base/model/shellQuoting';
import { BASH_SNIPPET, FISH_SNIPPET, POWERSHELL_SNIPPET, ZSH_SNIPPET, programLine, snippetFor } from './shellLines';

describe('the started program decides', () => {
  it.each([
    ['bash', 'posix', `${BASH_SNIPPET}\n`, `"/opt/my app/run"\n`],
    ['/usr/bin/bash', 'posix', `${BASH_SNIPPET}\n`, `"/opt/my app/run"\n`],
    ['zsh', 'posix', `${ZSH_SNIPPET}\n`, `"/opt/my app/run"\n`],
    ['fish', 'fish', `${FISH_SNIPPET}\n`, `"/opt/my app/run"\n`],
    ['pwsh', 'powershell', `${POWERSHELL_SNIPPET}\r`, `& "/opt/my app/run"\r`],
    ['powershell.exe', 'powershell', `${POWERSHELL_SNIPPET}\r`, `& "/opt/my app/run"\r`],
    [undefined, 'posix', '', `"/opt/my app/run"\n`],
  ])('%s: %s quotes, its snippet, its program line', (program, family, snippet, line) => {
    expect(shellFamilyOf(program)).toBe(family);
    expect(snippetFor(program)).toBe(snippet);
    expect(programLine('/opt/my app/run', program)).toBe(line);
  });
});

describe('paths typed into a shell', () => {
  it.each([
    ['/home/me/app', true],
    ['/tmp/shot 1.png', true],
    ['/tmp/a\nrm -rf ~', false],
    ['/tmp/a\rb', false],
    ['/tmp/\x1b[31mred', false],
    ['/tmp/tab\there', false],
    ['', false],
  ])('%j typeable: %s', (path, ok) => {
    expect(isTypeablePath(path)).toBe(ok);
    expect(programLine(path, 'bash') !== null).toBe(ok);
  });

  it('pasted text loses Windows line ends only', () => {
    expect(pasteText('a\r\nb\rc\n')).toBe('a\nb\rc\n');
  });
});
