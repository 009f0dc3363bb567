// A terminal widget opened in the test page with its DOM renderer, counting
// what a change costs: its style sheets written afresh.

import { Terminal } from '@xterm/xterm';

export function openedWidget(options: { smoothScrollDuration?: number } = {}) {
  // jsdom has no media queries; the widget only listens to one for the pixel ratio.
  window.matchMedia ??= (() => ({ matches: false, addListener() {}, removeListener() {}, addEventListener() {}, removeEventListener() {} })) as unknown as typeof window.matchMedia;
  const element = document.createElement('div');
  document.body.append(element);
  const term = new Terminal({ cols: 40, rows: 10, ...options });
  term.open(element);
  let styleWrites = 0;
  const styles = new MutationObserver((changes) => void (styleWrites += changes.length));
  for (const style of element.querySelectorAll('style')) styles.observe(style, { childList: true, characterData: true, subtree: true });
  return {
    term,
    sheets: () => [...element.querySelectorAll('.xterm-screen > style')].map((s) => s.textContent ?? ''),
    styleWrites: () => (styles.takeRecords().length + styleWrites),
    dispose: () => { styles.disconnect(); term.dispose(); element.remove(); },
  };
}
