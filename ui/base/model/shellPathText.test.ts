// How paths are written at a shell prompt: plain paths bare, blanks quoted,
// and every character a shell would act on single-quoted.

import { describe, expect, it } from 'vitest';
import { hasControlCharacters, shellPathText } from './shellPathText';

describe('shellPathText', () => {
  it.each([
    // [path, wsl pane, typed text]
    ['/home/a/b.png', false, '/home/a/b.png'],
    ['/home/a/my file.png', false, '"/home/a/my file.png"'],
    ['/tmp/$(touch x) a.png', false, `'/tmp/$(touch x) a.png'`],
    ['/tmp/a;b', false, `'/tmp/a;b'`],
    ['/tmp/`id`', false, `'/tmp/\`id\`'`],
    ["/tmp/it's.png", false, `'/tmp/it'\\''s.png'`],
    ['/tmp/"q" x', false, `'/tmp/"q" x'`],
    ['C:\\Users\\Ann\\My Docs\\a.png', true, `'/mnt/c/Users/Ann/My Docs/a.png'`],
    ['D:/shots/a.png', true, '/mnt/d/shots/a.png'],
    ['\\\\?\\C:\\x\\y.png', true, '/mnt/c/x/y.png'],
    ['\\\\?\\UNC\\srv\\share\\f', false, `'\\\\srv\\share\\f'`],
    ['/home/a/o\'k x', true, `'/home/a/o'\\''k x'`],
  ])('%s (wsl %s) → %s', (path, wsl, text) => {
    expect(shellPathText(path, wsl)).toBe(text);
  });

  it.each([['/tmp/a\nb', true], ['/tmp/a\tb', true], ['/tmp/a b', false]])('%j has control characters: %s', (p, yes) => {
    expect(hasControlCharacters(p)).toBe(yes);
  });
});
