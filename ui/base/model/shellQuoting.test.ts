import { describe, expect, it } from 'vitest';
import { quoteForShell } from './shellQuoting';

describe('quoteForShell', () => {
  it.each([
    ['/usr/bin/tool', `'/usr/bin/tool'`, `'/usr/bin/tool'`, `'/usr/bin/tool'`],
    ['/home/me/my app', `'/home/me/my app'`, `'/home/me/my app'`, `'/home/me/my app'`],
    [`it's`, `'it'\\''s'`, `'it''s'`, `'it\\'s'`],
    ['$(rm -rf ~)`id`"x"', `'$(rm -rf ~)\`id\`"x"'`, `'$(rm -rf ~)\`id\`"x"'`, `'$(rm -rf ~)\`id\`"x"'`],
    ['a;b&c|d', `'a;b&c|d'`, `'a;b&c|d'`, `'a;b&c|d'`],
    ['curly ‘x’', `'curly ‘x’'`, `'curly ‘‘x’’'`, `'curly ‘x’'`],
    ['back\\', `'back\\'`, `'back\\'`, `'back\\\\'`],
    ['', `''`, `''`, `''`],
  ])('%j → POSIX %s, PowerShell %s, fish %s', (text, posix, powershell, fish) => {
    expect(quoteForShell(text, 'posix')).toBe(posix);
    expect(quoteForShell(text, 'powershell')).toBe(powershell);
    expect(quoteForShell(text, 'fish')).toBe(fish);
  });
});
