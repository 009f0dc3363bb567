// The change rows drawn for a view of the list: a screenful plus a few on
// each side, the space of the rest kept above and below, with the open
// diff's row taller than the others.

import { describe, expect, it } from 'vitest';
import { listHeight, rowTop, rowWindow, type RowLayout } from './rowWindow';

const plain: RowLayout = { count: 1000, rowHeight: 20, openIndex: null, openExtra: 0 };
const withDiff: RowLayout = { ...plain, openIndex: 10, openExtra: 300 };

describe('rowWindow', () => {
  it.each([
    // [what, layout, view top, view height, overscan, first, end]
    ['the top of the list', plain, 0, 200, 2, 0, 12],
    ['the list starting below the top of the view', plain, -100, 200, 2, 0, 7],
    ['the middle', plain, 5000, 200, 2, 248, 262],
    ['the bottom, past the last row', plain, 19_900, 400, 2, 993, 1000],
    ['inside the open diff', withDiff, 250, 100, 0, 10, 11],
    ['below the open diff', withDiff, 620, 40, 0, 16, 18],
    ['an empty list', { ...plain, count: 0 }, 0, 200, 2, 0, 0],
  ] as const)('%s', (_what, layout, top, height, overscan, first, end) => {
    const win = rowWindow(layout, top, height, overscan);
    expect([win.first, win.end]).toEqual([first, end]);
    // The spaces and the drawn rows add up to the whole list.
    const drawn = rowTop(layout, win.end) - rowTop(layout, win.first);
    expect(win.before + drawn + win.after).toBe(listHeight(layout));
    expect(win.before).toBe(rowTop(layout, win.first));
  });

  it('the open row is taller by its diff, the rows below it move down', () => {
    expect(listHeight(withDiff)).toBe(20_300);
    expect([rowTop(withDiff, 10), rowTop(withDiff, 11)]).toEqual([200, 520]);
    expect(listHeight({ ...withDiff, openIndex: 999 })).toBe(20_300);
  });
});
