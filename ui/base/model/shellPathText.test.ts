// How paths are written at a shell prompt: plain paths bare, blanks quoted,
// and every character a shell would act on quoted the way the running
// program reads quotes.

import { describe, expect, it } from 'vitest';
import { hasControlCharacters, shellPathText } from './shellPathText';

describe('shellPathText', () => {
  it.each([
    // [path, program, wsl pane, typed text]
    ['/home/a/b.png', 'bash', false, '/home/a/b.png'],
    ['/home/a/my file.png', 'bash', false, '"/home/a/my file.png"'],
    ['/tmp/$(touch x) a.png', 'bash', false, `'/tmp/$(touch x) a.png'`],
    ['/tmp/a;b', '/usr/bin/zsh', false, `'/tmp/a;b'`],
    ['/tmp/`id`', 'bash', false, `'/tmp/\`id\`'`],
    ["/tmp/it's.png", 'bash', false, `'/tmp/it'\\''s.png'`],
    ["/tmp/it's.png", undefined, false, `'/tmp/it'\\''s.png'`],
    ['/tmp/"q" x', 'bash', false, `'/tmp/"q" x'`],
    ["/tmp/it's\\x.png", '/usr/bin/fish', false, `'/tmp/it\\'s\\\\x.png'`],
    ['/tmp/a b\\', 'fish', false, `'/tmp/a b\\\\'`],
    ["/tmp/x';calc;#.png", '/usr/bin/pwsh', false, `'/tmp/x'';calc;#.png'`],
    ['/tmp/a,b.png', 'pwsh', false, `'/tmp/a,b.png'`],
    ['C:\\My Docs\\a.png', 'pwsh.exe', false, '"C:\\My Docs\\a.png"'],
    ['C:\\x\\y.png', 'pwsh', false, 'C:\\x\\y.png'],
    ['C:\\dir x\\', 'pwsh', false, `'C:\\dir x\\'`],
    ['C:\\x\\y.png', 'bash', false, `'C:\\x\\y.png'`],
    ['C:\\Users\\Ann\\My Docs\\a.png', 'bash', true, `'/mnt/c/Users/Ann/My Docs/a.png'`],
    ['D:/shots/a.png', 'bash', true, '/mnt/d/shots/a.png'],
    ['\\\\?\\C:\\x\\y.png', 'bash', true, '/mnt/c/x/y.png'],
    ['\\\\?\\UNC\\srv\\share\\f', 'bash', false, `'\\\\srv\\share\\f'`],
    ['/home/a/o\'k x', 'bash', true, `'/home/a/o'\\''k x'`],
  ])('%s into %s (wsl %s) → %s', (path, program, wsl, text) => {
    expect(shellPathText(path, program, wsl)).toBe(text);
  });

  it.each([['/tmp/a\nb', true], ['/tmp/a\tb', true], ['/tmp/a b', false]])('%j has control characters: %s', (p, yes) => {
    expect(hasControlCharacters(p)).toBe(yes);
  });
});
