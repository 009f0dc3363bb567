import { describe, expect, it } from 'vitest';
import { appendLines, type ConsoleLine } from './debugConsole';
import { breakpointsOf, programFolder, splitArgs, toggleBreakpoint } from './launch';

describe('launch pieces', () => {
  it.each([
    ['  a   b ', ['a', 'b']],
    ['   ', []],
    ['"two words" x', ['"two', 'words"', 'x']],
  ])('the arguments %j split into %j', (text, args) => {
    expect(splitArgs(text)).toEqual(args);
  });

  it.each([
    ['/home/me/app/build/app', '/home/me/app/build'],
    ['/prog', '/'],
    ['prog', null],
    ['/home/me/app/', '/home/me'],
    ['C:\\tools\\app.exe', 'C:\\tools'],
    ['C:\\app.exe', 'C:\\'],
  ])('%s runs in %j', (program, folder) => {
    expect(programFolder(program)).toBe(folder);
  });

  it('breakpoints stay ascending, a file without lines leaves the table, and a known file keeps its place', () => {
    let table = toggleBreakpoint({}, '/a.c', 9);
    table = toggleBreakpoint(table, '/b.c', 1);
    table = toggleBreakpoint(table, '/a.c', 3);
    expect(table).toEqual({ '/a.c': [3, 9], '/b.c': [1] });
    expect(Object.keys(table)).toEqual(['/a.c', '/b.c']);
    table = toggleBreakpoint(toggleBreakpoint(table, '/a.c', 3), '/a.c', 9);
    expect(table).toEqual({ '/b.c': [1] });
    expect(breakpointsOf({ '/x.c': [5, 2, 'x', 2, -1], '/y.c': [], '/z.c': 'no' })).toEqual({ '/x.c': [2, 5] });
    expect(breakpointsOf(null)).toEqual({});
  });

  it('the console keeps the newest 500 lines', () => {
    const line = (id: number): ConsoleLine => ({ id, text: String(id), kind: 'out' });
    const full = Array.from({ length: 500 }, (_, i) => line(i + 1));
    const after = appendLines(full, [line(501)]);
    expect([after.length, after[0]!.id, after.at(-1)!.id]).toEqual([500, 2, 501]);
  });
});
