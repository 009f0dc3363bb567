import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BLINK_HALF_PERIOD_MS, CURSOR_OFF_CLASS, blinkCursorOnTimer } from './cursorBlink';

// A widget's element as the DOM renderer draws it: its rows, focused or
// not, with the cursor's cell and the classes the widget gives it.
function widget(cursorClasses: string, focused = true, theme: { cursor?: string } = {}) {
  const host = document.createElement('div');
  const rows = document.createElement('div');
  rows.className = focused ? 'xterm-rows xterm-focus' : 'xterm-rows';
  const cursor = document.createElement('span');
  cursor.className = `xterm-cursor ${cursorClasses}`;
  rows.append(cursor);
  host.append(rows);
  document.body.append(host);
  const renders = new Set<() => void>();
  const term = {
    options: { theme },
    onRender(listener: () => void) {
      renders.add(listener);
      return { dispose: () => void renders.delete(listener) };
    },
  };
  const render = () => renders.forEach((listener) => listener());
  const dispose = blinkCursorOnTimer(host, term);
  const off = () => host.classList.contains(CURSOR_OFF_CLASS);
  return { host, rows, render, dispose, off };
}

describe('the terminal cursor blinking on a timer', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  it('hides and shows a blinking cursor each half period once the widget drew it', () => {
    const { render, off } = widget('xterm-cursor-blink xterm-cursor-bar');
    render();
    expect(off()).toBe(false);
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    expect(off()).toBe(true);
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    expect(off()).toBe(false);
  });

  it('shows the cursor again and starts the period over when the widget redraws', () => {
    const { render, off } = widget('xterm-cursor-blink xterm-cursor-bar');
    render();
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    expect(off()).toBe(true);
    render(); // a key's echo
    expect(off()).toBe(false);
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS - 1);
    expect(off()).toBe(false);
    vi.advanceTimersByTime(1);
    expect(off()).toBe(true);
  });

  it.each([
    // A program asked for a steady cursor.
    ['a steady cursor', 'xterm-cursor-bar', true],
    ['a terminal without the focus', 'xterm-cursor-blink xterm-cursor-bar', false],
  ])('runs no timer for %s', (_what, classes, focused) => {
    const { render, off } = widget(classes, focused);
    render();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS * 4);
    expect(off()).toBe(false);
  });

  it('stops with the cursor shown when the terminal loses the focus, and when it goes', () => {
    const { host, rows, render, dispose, off } = widget('xterm-cursor-blink xterm-cursor-block');
    render();
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    expect(off()).toBe(true);
    rows.classList.remove('xterm-focus');
    host.dispatchEvent(new FocusEvent('focusout'));
    expect([off(), vi.getTimerCount()]).toEqual([false, 0]);
    rows.classList.add('xterm-focus');
    render();
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    dispose();
    expect([off(), vi.getTimerCount()]).toEqual([false, 0]);
  });

  it.each([
    [{ cursor: '#ff8800' }, '#ff8800'],
    // The widget's own default.
    [{}, '#ffffff'],
  ])('gives a blinking block its off phase in the cursor colour of %j', (theme, color) => {
    const { host, render } = widget('xterm-cursor-blink xterm-cursor-block', true, theme);
    render();
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    expect(host.style.getPropertyValue('--zarn-term-cursor')).toBe(color);
  });

  it('changes only the cursor class while it blinks, and takes a new cursor colour on the redraw a theme change makes', async () => {
    const theme = { cursor: '#ff8800' };
    const { host, render } = widget('xterm-cursor-blink xterm-cursor-block', true, theme);
    render();
    const changed: string[] = [];
    const observer = new MutationObserver((records) => records.forEach((r) => changed.push(r.attributeName ?? '')));
    observer.observe(host, { attributes: true });
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS * 4);
    await Promise.resolve(); // the observer's records
    expect(changed).toEqual(['class', 'class', 'class', 'class']);
    theme.cursor = '#00ff00';
    render();
    vi.advanceTimersByTime(BLINK_HALF_PERIOD_MS);
    expect(host.style.getPropertyValue('--zarn-term-cursor')).toBe('#00ff00');
    observer.disconnect();
  });
});
