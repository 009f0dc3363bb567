// The hooks on the widget's real parser (the headless build of the same
// widget), fed the bytes a shell would print.

import { describe, expect, it } from 'vitest';
import { Terminal } from '@xterm/headless';
import { CLIPBOARD_TEXT_LIMIT, installParserHooks, osc7Folder } from './parserHooks';

function hookedTerminal() {
  const term = new Terminal({ cols: 40, rows: 5, scrollback: 100, allowProposedApi: true });
  const folders: string[] = [];
  const copies: string[] = [];
  const remove = installParserHooks(term.parser, {
    folderChanged: (path) => void folders.push(path),
    copyToClipboard: (text) => void copies.push(text),
  });
  const write = (data: string) => new Promise<void>((resolve) => term.write(data, resolve));
  const screenText = () => {
    const b = term.buffer.active;
    return Array.from({ length: b.length }, (_, i) => b.getLine(i)!.translateToString(true)).join('\n').trim();
  };
  return { term, folders, copies, write, screenText, remove };
}

const osc = (ident: number, payload: string) => `\x1b]${ident};${payload}\x07`;
const base64 = (text: string) => Buffer.from(text, 'utf8').toString('base64');

describe('parser hooks', () => {
  it('swallow the erase of saved lines but perform every other erase', async () => {
    const { term, write } = hookedTerminal();
    await write(Array.from({ length: 20 }, (_, i) => `line ${i}`).join('\r\n'));
    const saved = term.buffer.active.length;
    await write('\x1b[3J');
    expect(term.buffer.active.length).toBe(saved);
    expect(term.buffer.active.getLine(0)!.translateToString(true)).toBe('line 0');
    await write('\x1b[2J');
    const b = term.buffer.active;
    const screen = Array.from({ length: term.rows }, (_, i) => b.getLine(b.viewportY + i)!.translateToString(true));
    expect(screen.every((row) => row === '')).toBe(true);
  });

  it('report the folder of OSC 7 and let the widget go on with the text after it', async () => {
    const { folders, write, screenText } = hookedTerminal();
    await write(`${osc(7, 'file://host/home/me/my%20app')}after`);
    await write(osc(7, 'file:///C:/Users/me'));
    await write(osc(7, 'http://host/x'));
    await write(osc(7, 'file://host/bad%zz'));
    expect(folders).toEqual(['/home/me/my app', 'C:\\Users\\me']);
    expect(screenText()).toBe('after');
  });

  it('copy what OSC 52 writes, consume the sequence, and ignore reads, bad and oversized data', async () => {
    const { copies, write, screenText } = hookedTerminal();
    await write(osc(52, `c;${base64('héllo ✓')}`));
    await write(osc(52, 'c;?'));
    await write(osc(52, 'no-separator'));
    await write(osc(52, 'c;@@not base64@@'));
    await write(osc(52, `c;${Buffer.from([0xff, 0xfe]).toString('base64')}`));
    await write(osc(52, 'c;'));
    await write(osc(52, `c;${base64('x'.repeat(CLIPBOARD_TEXT_LIMIT + 1))}`));
    await write(osc(52, `p;${base64('x'.repeat(CLIPBOARD_TEXT_LIMIT))}`));
    expect(copies.map((c) => c.length)).toEqual([7, CLIPBOARD_TEXT_LIMIT]);
    expect(copies[0]).toBe('héllo ✓');
    expect(screenText()).toBe('');
  });

  it('stop acting once removed', async () => {
    const { term, folders, write, remove } = hookedTerminal();
    await write('a\r\n'.repeat(10));
    remove();
    await write(`${osc(7, 'file:///tmp')}\x1b[3J`);
    expect(folders).toEqual([]);
    expect(term.buffer.active.length).toBe(term.rows);
  });
});

describe('osc7Folder', () => {
  it.each([
    ['file:///', null],
    ['file://h/a/b', '/a/b'],
    ['file:///d:/src/app', 'd:\\src\\app'],
    ['file://h/100%25', '/100%'],
  ])('%j → %j', (payload, folder) => {
    expect(osc7Folder(payload)).toBe(folder);
  });
});
