// The focused terminal's cursor blinks on a timer of the page's own instead
// of the widget's CSS animation (terminal.css turns that off). The web
// engine runs a CSS animation through its display link, which then wakes the
// window's process at the display's rate for as long as the cursor blinks;
// a timer wakes it twice a second. The widget still decides whether and how
// the cursor blinks (its options, a program's escape sequences) through the
// classes it gives the cursor; this only keeps the time, with the
// animation's period, and shows the cursor again on each redraw as the
// animation did when the widget drew the cursor anew.

import type { IDisposable } from '@xterm/xterm';
import { realTimers, type IntervalTimers } from '../../../base/model/timers';

// Half of the widget's one-second blink.
export const BLINK_HALF_PERIOD_MS = 500;
export const CURSOR_OFF_CLASS = 'is-cursor-off';
// A cursor the widget wants blinking, in a focused terminal drawn with the DOM renderer.
const BLINKING_CURSOR = '.xterm-rows.xterm-focus .xterm-cursor.xterm-cursor-blink';
// The widget's own default, for a theme that names no cursor colour.
const DEFAULT_CURSOR_COLOR = '#ffffff';

export interface BlinkingWidget {
  onRender(listener: () => void): IDisposable;
  readonly options: { readonly theme?: { readonly cursor?: string } };
}

// Blinks the cursor inside `host` while there is one to blink; returns the disposer.
export function blinkCursorOnTimer(host: HTMLElement, widget: BlinkingWidget, timers: IntervalTimers = realTimers): () => void {
  let timer: unknown = null;
  const show = () => host.classList.remove(CURSOR_OFF_CLASS);
  const stop = () => {
    if (timer !== null) timers.clearInterval(timer);
    timer = null;
  };
  const blinking = () => host.querySelector(BLINKING_CURSOR) !== null;
  const cursorColor = () => widget.options.theme?.cursor ?? DEFAULT_CURSOR_COLOR;
  const tick = () => {
    if (!blinking()) {
      show();
      stop();
      return;
    }
    host.classList.toggle(CURSOR_OFF_CLASS);
  };
  const restart = () => {
    show();
    stop();
    if (!blinking()) return;
    // The off phase of a blinking block shows its character in the cursor's
    // colour. Set once per redraw (a theme change redraws the widget), not on
    // each tick: a style change restyles the whole widget.
    const color = cursorColor();
    if (host.style.getPropertyValue('--zarn-term-cursor') !== color) host.style.setProperty('--zarn-term-cursor', color);
    timer = timers.setInterval(tick, BLINK_HALF_PERIOD_MS);
  };
  const rendered = widget.onRender(restart);
  host.addEventListener('focusout', restart);
  return () => {
    rendered.dispose();
    host.removeEventListener('focusout', restart);
    stop();
    show();
  };
}
