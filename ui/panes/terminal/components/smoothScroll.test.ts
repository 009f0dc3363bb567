import { describe, expect, it } from 'vitest';
import { openedWidget } from '../../../test-support/openedWidget';
import { setSmoothScroll } from './terminalWidget';

describe('smooth scrolling on and off while output streams', () => {
  it('takes effect without the widget writing its style sheets afresh, where an option change does', () => {
    const widget = openedWidget({ smoothScrollDuration: 80 });
    setSmoothScroll(widget.term, 0);
    setSmoothScroll(widget.term, 80);
    expect(widget.styleWrites()).toBe(0);
    expect(widget.term.options.smoothScrollDuration).toBe(80);
    setSmoothScroll(widget.term, 0);
    expect(widget.term.options.smoothScrollDuration).toBe(0);
    widget.term.options.smoothScrollDuration = 80; // what the pane did before: the fault this avoids
    expect(widget.styleWrites()).toBeGreaterThan(0);
    widget.dispose();
  });
});
