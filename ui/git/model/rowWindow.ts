// Which change rows the panel draws: only those in view, plus a few on each
// side, so a repository with thousands of changes draws a screenful of rows
// instead of all of them. Every row is one line of `rowHeight`, but the row
// whose diff is open is taller by the diff's height.

export interface RowLayout {
  count: number;
  rowHeight: number;
  // The row with its diff open, and how much taller that makes it.
  openIndex: number | null;
  openExtra: number;
}

export interface RowWindow {
  first: number;
  // One past the last row drawn.
  end: number;
  // The space above the first row drawn and below the last, which keeps the
  // list as tall as all its rows.
  before: number;
  after: number;
}

export const ROW_OVERSCAN = 8;

// Where row `index` starts, from the top of the list.
export function rowTop(layout: RowLayout, index: number): number {
  const extra = layout.openIndex !== null && index > layout.openIndex ? layout.openExtra : 0;
  return index * layout.rowHeight + extra;
}

export const listHeight = (layout: RowLayout): number => rowTop(layout, layout.count);

// The row at `y` from the top of the list (clamped to the rows there are).
function rowAt(layout: RowLayout, y: number): number {
  const { rowHeight, openIndex, openExtra } = layout;
  let index = Math.floor(Math.max(0, y) / rowHeight);
  if (openIndex !== null && index > openIndex) {
    const openEnd = (openIndex + 1) * rowHeight + openExtra;
    index = y < openEnd ? openIndex : openIndex + 1 + Math.floor((y - openEnd) / rowHeight);
  }
  return Math.min(Math.max(0, layout.count - 1), index);
}

// The rows to draw when the part of the list from `viewTop` (may be
// negative: the list starts below the top of the view) spans `viewHeight`.
export function rowWindow(layout: RowLayout, viewTop: number, viewHeight: number, overscan = ROW_OVERSCAN): RowWindow {
  if (layout.count === 0) return { first: 0, end: 0, before: 0, after: 0 };
  const first = Math.max(0, rowAt(layout, viewTop) - overscan);
  const end = Math.min(layout.count, rowAt(layout, viewTop + Math.max(1, viewHeight) - 1) + 1 + overscan);
  return { first, end, before: rowTop(layout, first), after: listHeight(layout) - rowTop(layout, end) };
}
