import { describe, expect, it } from 'vitest';
import { isAwaitingPrompt, stripTerminalControls } from './promptDetection';

const RED = '\x1b[31m';
const RESET = '\x1b[0m';

describe('isAwaitingPrompt', () => {
  it.each([
    ['Continue? (y/n)', true],
    ['Apply changes [Y/n] ', true],
    ['Proceed (yes/no)', true],
    ['answer y / n please', true],
    ['type yes/no and go', true],
    ['Press any key to continue', true],
    ['press   Enter to go on', true],
    ['[sudo] password for me: ', true],
    ['Password:', true],
    ['Enter passphrase for key id_ed25519: ', true],
    ['  ❯ 1. Yes\n    2. No', true],
    ['→ 2 items', true],
    ['Overwrite file.txt? ', true],
    ['Do you want to continue?', true],
    ['  :', true],
    ['line one\n(END)', true],
    ['text\n--More--(42%)', true],
    ['me@host:~/src$ ', false],
    ['root@host:/# ', false],
    ['PS C:\\> ', false],
    ['done\n', false],
    ['', false],
    ['\n\n   \n', false],
    ['the password was changed', false],
    // An earlier question with a shell prompt after it: the program is done.
    ['Are you sure?\nok\nme@host:~$ ', false],
    // ...unless the earlier text holds one of the patterns that count anywhere.
    ['Delete all? (y/n) y\ndeleted\nme@host:~$ ', true],
  ])('%j → %s', (text, expected) => {
    expect(isAwaitingPrompt(text)).toBe(expected);
  });

  it.each([
    [`${RED}Continue? (y/n)${RESET}`, true],
    [`\x1b]0;title\x07Proceed ${RED}[y/N]${RESET} `, true],
    [`\x1b[1;32mme@host\x1b[0m:\x1b[34m~\x1b[0m$ \x1b[?2004h`, false],
    [`Really?${RESET}\x1b[K`, true],
  ])('colour and cursor codes around %j are ignored', (text, expected) => {
    expect(isAwaitingPrompt(text)).toBe(expected);
  });
});

describe('stripTerminalControls', () => {
  it('removes commands, sequences, two-character escapes and control bytes but keeps tab and line ends', () => {
    const text = '\x1b]7;file:///tmp\x1b\\a\x1b[38;5;200mb\x1bMc\x07d\te\r\nf\x7f';
    expect(stripTerminalControls(text)).toBe('abcd\te\r\nf');
  });
});
