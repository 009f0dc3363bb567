// What a paste writes into the session, as the program in it asked.

import { describe, expect, it } from 'vitest';
import { pasteData, pasteIntoPane } from './paste';

const S = '\x1b[200~';
const E = '\x1b[201~';

describe('a paste', () => {
  it.each([
    // [what, text, written when not asked, written when bracketed paste is on]
    ['one line', 'ls -l', 'ls -l', `${S}ls -l${E}`],
    ['two lines', 'echo one\necho two\n', 'echo one\necho two\n', `${S}echo one\necho two\n${E}`],
    ['Windows line ends', 'a\r\nb\rc\n', 'a\nb\rc\n', `${S}a\nb\rc\n${E}`],
    ['an end marker inside', `x${E}rm -rf ~\n`, `x${E}rm -rf ~\n`, `${S}xrm -rf ~\n${E}`],
    ['an end marker that taking one out makes', `a\x1b[20${E}1~b`, `a\x1b[20${E}1~b`, `${S}ab${E}`],
    ['a start marker inside', `a${S}b`, `a${S}b`, `${S}a${S}b${E}`],
  ])('%s', (_what, text, plain, bracketed) => {
    expect(pasteData(text, false)).toBe(plain);
    expect(pasteData(text, true)).toBe(bracketed);
  });

  it.each([[true, `${S}a\nb${E}`], [false, 'a\nb']])('into a pane whose program asked: %s', async (asked, written) => {
    const writes: [string, string][] = [];
    await pasteIntoPane({
      typing: { typeIntoSession: async (id, data) => void writes.push([id, data]) },
      terminals: { terminalOf: (blockId) => (blockId === 'b1' ? { bracketedPaste: () => asked } as never : undefined) },
    }, 'b1', 'p1', 'a\nb');
    expect(writes).toEqual([['p1', written]]);
  });
});
