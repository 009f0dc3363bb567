import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { REST_AFTER_MS, REST_MARK, restWhileIdle } from './restingInput';

// A widget's element with its hidden input field, as the terminal widget
// builds them; `seen` is what the widget's own listeners on the field find
// there when an event reaches them.
function widget(options: { enabled?: () => boolean } = {}) {
  const host = document.createElement('div');
  const field = document.createElement('textarea');
  host.append(field);
  document.body.append(host);
  const seen: Array<{ type: string; value: string; selection: [number, number] }> = [];
  const record = (event: Event) => seen.push({ type: event.type, value: field.value, selection: [field.selectionStart, field.selectionEnd] });
  for (const type of ['keydown', 'compositionstart', 'paste', 'copy', 'cut']) field.addEventListener(type, record);
  const dispose = restWhileIdle(host, field, { enabled: options.enabled ?? (() => true) });
  return { host, field, seen, dispose };
}

const fire = (target: HTMLElement, type: string) => target.dispatchEvent(new Event(type, { bubbles: true, cancelable: true }));
const selection = (field: HTMLTextAreaElement) => [field.selectionStart, field.selectionEnd];

describe('a terminal input field resting while idle', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.body.replaceChildren();
  });

  it('holds a selected mark instead of a caret once focused and quiet, and its own text again on blur', () => {
    const { field } = widget();
    field.focus();
    vi.advanceTimersByTime(REST_AFTER_MS - 1);
    expect(field.value).toBe('');
    vi.advanceTimersByTime(1);
    expect(field.value).toBe(REST_MARK);
    expect(selection(field)).toEqual([0, REST_MARK.length]);
    field.blur();
    expect(field.value).toBe('');
  });

  it.each([
    ['keydown'],
    // An input method's composition that no key started (a click on a candidate).
    ['compositionstart'],
    ['paste'],
    // With nothing selected in the terminal, a copy must not take the mark.
    ['copy'],
    ['cut'],
  ])('takes the mark away before the widget sees a %s', (type) => {
    const { field, seen } = widget();
    field.value = 'ab'; // left by an earlier composition
    field.focus();
    vi.advanceTimersByTime(REST_AFTER_MS);
    expect(field.value).toBe(`ab${REST_MARK}`);
    fire(field, type);
    expect(seen).toEqual([{ type, value: 'ab', selection: [2, 2] }]);
  });

  it('rests again only once keys have been quiet for the whole period', () => {
    const { field } = widget();
    field.focus();
    vi.advanceTimersByTime(REST_AFTER_MS);
    fire(field, 'keydown');
    vi.advanceTimersByTime(REST_AFTER_MS - 100);
    fire(field, 'keyup');
    vi.advanceTimersByTime(REST_AFTER_MS - 1);
    expect(field.value).toBe('');
    vi.advanceTimersByTime(1);
    expect(field.value).toBe(REST_MARK);
  });

  it('does not rest during a composition, and rests after it ends', () => {
    const { field } = widget();
    field.focus();
    fire(field, 'compositionstart');
    vi.advanceTimersByTime(REST_AFTER_MS * 5);
    expect(field.value).toBe('');
    fire(field, 'compositionend');
    vi.advanceTimersByTime(REST_AFTER_MS);
    expect(field.value).toBe(REST_MARK);
  });

  it.each([
    ['a field that is not focused', () => widget(), (_field: HTMLTextAreaElement) => {}],
    ['while a screen reader needs the caret', () => widget({ enabled: () => false }), (field: HTMLTextAreaElement) => field.focus()],
    ['a caret inside the text', () => widget(), (field: HTMLTextAreaElement) => {
      field.value = 'abc';
      field.focus();
      field.setSelectionRange(1, 1);
      fire(field, 'keyup');
    }],
    ['text the widget selected', () => widget(), (field: HTMLTextAreaElement) => {
      field.value = 'abc';
      field.focus();
      field.select();
      fire(field, 'mouseup');
    }],
  ])('leaves alone %s', (_what, make, touch) => {
    const { field } = make();
    touch(field);
    const after = { value: field.value, selection: selection(field) };
    vi.advanceTimersByTime(REST_AFTER_MS * 2);
    expect({ value: field.value, selection: selection(field) }).toEqual(after);
    expect(field.value.includes(REST_MARK)).toBe(false);
  });

  it('leaves text the widget put in the field while it rested', () => {
    const { field, seen } = widget();
    field.focus();
    vi.advanceTimersByTime(REST_AFTER_MS);
    // The widget's mouse selection, for the primary clipboard.
    field.value = 'selected words';
    field.select();
    fire(field, 'keydown');
    expect(seen).toEqual([{ type: 'keydown', value: 'selected words', selection: [0, 14] }]);
  });

  it('rests after text that replaced the mark without a key', () => {
    const { field } = widget();
    field.focus();
    vi.advanceTimersByTime(REST_AFTER_MS);
    // An input method's commit types over the selected mark.
    field.setRangeText('é', 0, REST_MARK.length, 'end');
    fire(field, 'input');
    vi.advanceTimersByTime(REST_AFTER_MS);
    expect(field.value).toBe(`é${REST_MARK}`);
    fire(field, 'keydown');
    expect(field.value).toBe('é');
  });

  it('gives the field back without the mark when disposed', () => {
    const { field, dispose } = widget();
    field.focus();
    vi.advanceTimersByTime(REST_AFTER_MS);
    dispose();
    expect(field.value).toBe('');
    vi.advanceTimersByTime(REST_AFTER_MS * 2);
    expect(field.value).toBe('');
  });
});
