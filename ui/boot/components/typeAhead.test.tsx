// Which pressed keys the page keeps for a terminal pane on its way to the
// keyboard: those that land nowhere; a field or another terminal keeps its own.

import { cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createTypeAhead } from '../../panes/terminal/model/typeAhead';
import { useTypeAhead } from './mainViewHooks';

afterEach(() => {
  cleanup();
  document.body.replaceChildren();
});

function press(target: EventTarget, key: string, init: KeyboardEventInit = {}): boolean {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

describe('keys pressed while a new terminal is expected', () => {
  it.each([
    ['nowhere (the page itself)', () => document.body, 'a', {}, true],
    ['nowhere: Enter', () => document.body, 'Enter', {}, true],
    ['in another terminal', () => document.body.appendChild(document.createElement('textarea')), 'a', {}, false],
    ['in a field', () => document.body.appendChild(document.createElement('input')), 'a', {}, false],
    ['nowhere, with Ctrl (a page shortcut)', () => document.body, 'k', { ctrlKey: true }, false],
  ])('%s: kept %s', (_what, target, key, init, kept) => {
    const ahead = createTypeAhead(() => 0);
    renderHook(() => useTypeAhead(ahead));
    ahead.expect('b1');
    expect(press(target(), key, init)).toBe(kept);
    expect(ahead.claim('b1')).toBe(kept ? (key === 'Enter' ? '\r' : key) : '');
  });
});
