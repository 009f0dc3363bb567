import { describe, expect, it } from 'vitest';
import { Terminal } from '@xterm/xterm';
import { setSmoothScroll } from './terminalWidget';

// The widget opened in the page, with its DOM renderer; counts what an
// option change costs: its style sheets written afresh and full redraws.
function openedWidget() {
  // jsdom has no media queries; the widget only listens to one for the pixel ratio.
  window.matchMedia ??= (() => ({ matches: false, addListener() {}, removeListener() {}, addEventListener() {}, removeEventListener() {} })) as unknown as typeof window.matchMedia;
  const element = document.createElement('div');
  document.body.append(element);
  const term = new Terminal({ cols: 40, rows: 10, smoothScrollDuration: 80 });
  term.open(element);
  let styleWrites = 0;
  const styles = new MutationObserver((changes) => void (styleWrites += changes.length));
  for (const style of element.querySelectorAll('style')) styles.observe(style, { childList: true, characterData: true, subtree: true });
  return { term, styleWrites: () => (styles.takeRecords().length + styleWrites), dispose: () => { styles.disconnect(); term.dispose(); element.remove(); } };
}

describe('smooth scrolling on and off while output streams', () => {
  it('takes effect without the widget writing its style sheets afresh, where an option change does', () => {
    const widget = openedWidget();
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
