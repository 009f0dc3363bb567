// While a focused terminal waits for keys, its hidden input field holds a
// one-character selection instead of a collapsed caret. The web engine
// animates a caret whenever a focused field has one, even a transparent or
// off-screen one, and that animation keeps the window's frame clock running
// near the display's rate while nothing on screen changes (a few % of a core
// with software GL). A selection has no caret. The field stays focused and
// editable, so the input method is still on for the next key.
//
// Anything that may type into the field takes the placeholder away first,
// in the capture phase on the widget's element, so the widget and the input
// method meet the field as the widget left it: a key, the start of a
// composition, and the clipboard's paste, copy and cut (a copy with nothing
// selected in the terminal would otherwise copy the placeholder).

import { realTimers, type Timers } from '../../../base/model/timers';

// A zero-width space: nothing to see, should the field ever be drawn.
export const REST_MARK = '\u200b';
// How long the field is left alone after the last thing that touched it:
// longer than the widget's own follow-up reads of the field (a turn or two).
export const REST_AFTER_MS = 1000;

// Events that come before anything is typed into the field.
const WAKE_EVENTS = ['keydown', 'compositionstart', 'paste', 'copy', 'cut'] as const;
// Events after which the field may rest again once they have settled.
const SETTLE_EVENTS = ['focusin', 'keyup', 'input', 'compositionend', 'mouseup'] as const;

export interface RestingInputOptions {
  // False while the field must keep its caret (a screen reader reads it).
  enabled(): boolean;
  timers?: Timers;
}

// Lets `field` (inside `host`) rest while idle; returns the disposer, which
// leaves the field as the widget left it.
export function restWhileIdle(host: HTMLElement, field: HTMLTextAreaElement, options: RestingInputOptions): () => void {
  const timers = options.timers ?? realTimers;
  let resting = false;
  let composing = false;
  let timer: unknown = null;

  const focused = () => field.ownerDocument.activeElement === field;
  const rest = () => {
    timer = null;
    const end = field.value.length;
    if (resting || composing || !focused() || !options.enabled()) return;
    // Only the widget's usual state, a caret after what it holds.
    if (field.selectionStart !== end || field.selectionEnd !== end) return;
    field.value += REST_MARK;
    field.setSelectionRange(end, end + REST_MARK.length);
    resting = true;
  };
  const settle = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = timers.setTimeout(rest, REST_AFTER_MS);
  };
  const wake = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
    if (!resting) return;
    resting = false;
    // The widget may have put text of its own in the field meanwhile (a
    // mouse selection for the primary clipboard): that stays as it is.
    const { value } = field;
    const end = value.length - REST_MARK.length;
    if (!value.endsWith(REST_MARK) || field.selectionStart !== end || field.selectionEnd !== value.length) return;
    field.value = value.slice(0, end);
    field.setSelectionRange(end, end);
  };

  const onWake = (event: Event) => {
    if (event.type === 'compositionstart') composing = true;
    wake();
    settle();
  };
  const onSettle = (event: Event) => {
    if (event.type === 'compositionend') composing = false;
    // Text went in through the selection (an input method's commit without
    // a key): the mark is gone with it.
    if (event.type === 'input' && resting && !field.value.endsWith(REST_MARK)) resting = false;
    settle();
  };
  const onBlur = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
    wake();
    composing = false;
  };

  for (const type of WAKE_EVENTS) host.addEventListener(type, onWake, true);
  for (const type of SETTLE_EVENTS) host.addEventListener(type, onSettle, true);
  field.addEventListener('blur', onBlur, true);
  if (focused()) settle();
  return () => {
    for (const type of WAKE_EVENTS) host.removeEventListener(type, onWake, true);
    for (const type of SETTLE_EVENTS) host.removeEventListener(type, onSettle, true);
    field.removeEventListener('blur', onBlur, true);
    wake();
  };
}
