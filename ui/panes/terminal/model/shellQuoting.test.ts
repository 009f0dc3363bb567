import { describe, expect, it } from 'vitest';
import { isTypeablePath, pasteText, quoteForShell, shellFamilyOf } from './shellQuoting';
import { BASH_SNIPPET, POWERSHELL_SNIPPET, programLine, snippetFor } from './shellLines';

describe('quoteForShell', () => {
  it.each([
    ['/usr/bin/tool', `'/usr/bin/tool'`, `'/usr/bin/tool'`],
    ['/home/me/my app', `'/home/me/my app'`, `'/home/me/my app'`],
    [`it's`, `'it'\\''s'`, `'it''s'`],
    ['$(rm -rf ~)`id`"x"', `'$(rm -rf ~)\`id\`"x"'`, `'$(rm -rf ~)\`id\`"x"'`],
    ['a;b&c|d', `'a;b&c|d'`, `'a;b&c|d'`],
    ['curly ‘x’', `'curly ‘x’'`, `'curly ‘‘x’’'`],
    ['', `''`, `''`],
  ])('%j → POSIX %s, PowerShell %s', (text, posix, powershell) => {
    expect(quoteForShell(text, 'posix')).toBe(posix);
    expect(quoteForShell(text, 'powershell')).toBe(powershell);
  });
});

describe('the started program decides', () => {
  it.each([
    ['bash', 'posix', `${BASH_SNIPPET}\n`, `'/opt/my app/run'\n`],
    ['/usr/bin/bash', 'posix', `${BASH_SNIPPET}\n`, `'/opt/my app/run'\n`],
    ['zsh', 'posix', '', `'/opt/my app/run'\n`],
    ['fish', 'posix', '', `'/opt/my app/run'\n`],
    ['pwsh', 'powershell', `${POWERSHELL_SNIPPET}\r`, `& '/opt/my app/run'\r`],
    ['powershell.exe', 'powershell', `${POWERSHELL_SNIPPET}\r`, `& '/opt/my app/run'\r`],
    [undefined, 'posix', '', `'/opt/my app/run'\n`],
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
