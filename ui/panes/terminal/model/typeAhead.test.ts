// The keys typed before a new terminal's widget takes the keyboard.

import { describe, expect, it } from 'vitest';
import { createTypeAhead, keyBytes, TYPE_AHEAD_MS, type PressedKey } from './typeAhead';

const key = (k: string, mods: Partial<PressedKey> = {}): PressedKey => ({ key: k, ctrlKey: false, altKey: false, metaKey: false, ...mods });

describe('keyBytes', () => {
  it.each([
    ['e', key('e'), 'e'],
    ['a shifted character', key('$'), '$'],
    ['a blank', key(' '), ' '],
    ['a character beyond the basic plane', key('😀'), '😀'],
    ['Enter', key('Enter'), '\r'],
    ['Backspace', key('Backspace'), '\x7f'],
    ['Tab', key('Tab'), '\t'],
    ['a page shortcut', key('k', { ctrlKey: true }), null],
    ['Alt with a key', key('x', { altKey: true }), null],
    ['Escape', key('Escape'), null],
    ['an arrow', key('ArrowUp'), null],
    ['a key while composing', key('a', { isComposing: true }), null],
  ])('%s', (_what, pressed, bytes) => {
    expect(keyBytes(pressed)).toBe(bytes);
  });
});

const setup = () => {
  let clock = 0;
  const ahead = createTypeAhead(() => clock);
  const type = (text: string) => [...text].map((c) => ahead.pressedNowhere(key(c === '\n' ? 'Enter' : c)));
  return { ahead, type, pass: (ms: number) => void (clock += ms) };
};
type Setup = ReturnType<typeof setup>;

describe('type-ahead', () => {
  it('keeps the keys for the expected pane, in order, and hands them over once', () => {
    const { ahead, type } = setup();
    ahead.expect('b1');
    expect(type('echo hi\n')).toEqual(Array(8).fill(true));
    expect(ahead.claim('b1')).toBe('echo hi\r');
    expect(ahead.claim('b1')).toBe('');
    expect(type('x')).toEqual([false]);
  });

  it.each([
    ['no pane is expected', (_s: Setup) => {}, 'b1'],
    ['another pane takes the keyboard', (s: Setup) => s.ahead.expect('b1'), 'b2'],
    ['the pane never takes the keyboard in time', (s: Setup) => { s.ahead.expect('b1'); s.pass(TYPE_AHEAD_MS + 1); }, 'b1'],
  ])('no keys are handed over when %s', (_what, arrange, claimer) => {
    const s = setup();
    arrange(s);
    s.type('ls');
    expect(s.ahead.claim(claimer)).toBe('');
  });

  it('a pane opened after another takes the keys typed since', () => {
    const { ahead, type } = setup();
    ahead.expect('b1');
    type('a');
    ahead.expect('b2');
    type('b');
    expect(ahead.claim('b2')).toBe('b');
  });
});
