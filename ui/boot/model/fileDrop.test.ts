// Dropped files reach the pane as one line of paths quoted for its program,
// and a write the session refuses is said as an error.

import { describe, expect, it } from 'vitest';
import { pasteDrop } from './fileDrop';

describe('a drop onto a terminal', () => {
  it.each([
    // [what, paths, program, wsl, pasted, error]
    ['plain and blank paths into bash', ['/a/b.png', '/a/my c.txt'], '/usr/bin/bash', false, '/a/b.png "/a/my c.txt" ', null],
    ['a crafted name into a real pwsh', ["/tmp/x';calc;#"], '/usr/bin/pwsh', false, "'/tmp/x'';calc;#' ", null],
    ['a backslash and a quote into fish', ["/tmp/a\\'b"], 'fish', false, "'/tmp/a\\\\\\'b' ", null],
    ['a name with a line feed', ['/tmp/a\nrm -rf ~'], 'bash', false, null, 'A dropped file name holds a control character; nothing was typed'],
  ])('%s', async (_what, paths, program, wsl, pasted, error) => {
    const written: string[] = [];
    const result = await pasteDrop(paths, { program, wsl, paste: async (text) => void written.push(text) });
    expect([written, result]).toEqual([pasted === null ? [] : [pasted], error]);
  });

  it('a write the session refuses answers its error', async () => {
    const result = await pasteDrop(['/a/b.png'], { program: 'bash', wsl: false, paste: () => Promise.reject('session p1 has ended') });
    expect(result).toBe('Dropped files not typed: session p1 has ended');
  });
});
