// How a status entry is drawn, and which line the build badge types.

import { describe, expect, it } from 'vitest';
import { glyphOf, labelOf } from './changeRows';
import { buildLineFor } from './buildLine';

describe('change rows', () => {
  it.each([
    // columns, glyph, tone, label
    ['??', 'U', 'neutral', 'unstaged'],
    [' M', 'M', 'amber', 'unstaged'],
    ['M ', 'M', 'amber', 'staged'],
    ['MM', 'M', 'amber', 'staged+'],
    ['A ', 'A', 'green', 'staged'],
    [' D', 'D', 'red', 'unstaged'],
    ['R ', 'R', 'blue', 'staged'],
    ['RM', 'R', 'blue', 'staged+'],
    ['UU', 'U', 'neutral', 'staged+'],
    ['T ', 'T', 'neutral', 'staged'],
  ])('%j: glyph %s (%s), %s', (columns, glyph, tone, label) => {
    const entry = { index: columns[0]!, worktree: columns[1]!, path: 'p' };
    expect(glyphOf(entry)).toEqual({ glyph, tone, title: columns });
    expect(labelOf(entry)).toBe(label);
  });

  it('an entry with empty columns shows "?"', () => {
    expect(glyphOf({ index: ' ', worktree: '', path: 'p' }).glyph).toBe('?');
  });
});

describe('the build line follows the program that runs, not the shell asked for', () => {
  it.each([
    ['bash', 'cmake -S . -B build && cmake --build build'],
    ['/usr/bin/zsh', 'cmake -S . -B build && cmake --build build'],
    ['pwsh', 'cmake -S . -B build; if ($?) { cmake --build build }'],
    ['powershell.exe', 'cmake -S . -B build; if ($?) { cmake --build build }'],
    [undefined, 'cmake -S . -B build && cmake --build build'],
  ])('%s', (program, line) => {
    expect(buildLineFor(program)).toBe(line);
  });
});
