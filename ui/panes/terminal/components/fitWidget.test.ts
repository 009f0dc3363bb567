import { describe, expect, it } from 'vitest';
import { openedWidget } from '../../../test-support/openedWidget';
import type { FitAddon } from '@xterm/addon-fit';
import { fitWidget } from './terminalWidget';

// The pane's element as laid out, and the fit add-on's proposal for it.
function laidOut(size: { cols: number; rows: number }) {
  const element = document.createElement('div');
  Object.defineProperties(element, { clientWidth: { value: 600 }, clientHeight: { value: 300 } });
  const fit = { proposeDimensions: () => size } as unknown as FitAddon;
  return { element, fit };
}

describe('the widget resized (a split or a close beside it)', () => {
  it('writes its style sheets afresh with the same text unless they are kept', () => {
    const widget = openedWidget();
    const before = widget.sheets();
    widget.term.resize(52, 14); // the widget as it comes: the fault this avoids
    expect(widget.styleWrites()).toBeGreaterThan(0);
    expect(widget.sheets()).toEqual(before);
    widget.dispose();
  });

  it('is fitted to new sizes without a style sheet written, and still takes a changed sheet', () => {
    const widget = openedWidget();
    for (const [cols, rows] of [[52, 14], [30, 8], [80, 24]] as const) {
      const { element, fit } = laidOut({ cols, rows });
      fitWidget({ term: widget.term, fit }, element);
      expect([widget.term.cols, widget.term.rows]).toEqual([cols, rows]);
    }
    expect(widget.styleWrites()).toBe(0);
    widget.term.options.theme = { foreground: '#123456' };
    expect(widget.styleWrites()).toBeGreaterThan(0);
    expect(widget.sheets().join('\n')).toContain('#123456');
    widget.dispose();
  });
});
