// The error overlay and the forwarding to the native log, in jsdom.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installErrorReporting, OVERLAY_ID, showStartupFailed, type ErrorReporting } from './errorReporting';
import { consoleLine, redact } from './model/redact';
import { createOverlayStore, type OverlayStore } from '../base/model/overlays';

let reporting: ErrorReporting | undefined;
let overlays: OverlayStore;
beforeEach(() => { overlays = createOverlayStore(); });
afterEach(() => {
  reporting?.uninstall();
  reporting = undefined;
  document.body.replaceChildren();
});

const overlayLines = () =>
  [...(document.getElementById(OVERLAY_ID)?.children[1]?.children ?? [])].map((r) => r.textContent);

describe('overlay', () => {
  it.each([
    // [reports, lines shown]
    [[['error', 'boom'], ['error', 'boom']], ['[error] boom  (×2)']],
    [[['error', 'boom'], ['error', 'other'], ['error', 'boom']], ['[error] boom', '[error] other', '[error] boom']],
    [[['promise', 'x'], ['promise', 'x'], ['promise', 'x']], ['[promise] x  (×3)']],
    [[['error', 'x'], ['promise', 'x']], ['[error] x', '[promise] x']],
  ] as const)('%j shows %j', (reports, lines) => {
    reporting = installErrorReporting(() => {}, overlays);
    for (const [kind, text] of reports) reporting.report(kind, text);
    expect(overlayLines()).toEqual(lines);
  });

  it('Escape dismisses before other handlers, and the same error then opens a new overlay; browser panes count it while it shows', () => {
    reporting = installErrorReporting(() => {}, overlays);
    const later = vi.fn();
    window.addEventListener('keydown', later);
    reporting.report('error', 'boom');
    reporting.report('error', 'boom');
    expect(overlays.getState().count).toBe(1);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', cancelable: true }));
    window.removeEventListener('keydown', later);
    expect(document.getElementById(OVERLAY_ID)).toBeNull();
    expect(overlays.getState().count).toBe(0);
    expect(later).not.toHaveBeenCalled();
    reporting.report('error', 'boom');
    expect(overlayLines()).toEqual(['[error] boom']);
  });

  it('shows markup in a report as text', () => {
    reporting = installErrorReporting(() => {}, overlays);
    reporting.report('error', '<img src=x onerror=alert(1)>');
    expect(document.querySelector(`#${OVERLAY_ID} img`)).toBeNull();
    expect(overlayLines()).toEqual(['[error] <img src=x onerror=alert(1)>']);
  });

  it('an uncaught error event and an unhandled rejection are reported with their kinds', () => {
    const sent: [string, string][] = [];
    reporting = installErrorReporting((level, message) => void sent.push([level, message]), overlays);
    window.dispatchEvent(new ErrorEvent('error', { message: 'bad thing' }));
    const rejection = new Event('unhandledrejection') as Event & { reason: unknown };
    rejection.reason = 'nope';
    window.dispatchEvent(rejection);
    expect(sent).toEqual([['error', '[error] bad thing'], ['error', '[promise] nope']]);
  });
});

describe('forwarding', () => {
  it.each([
    // [report text, level sent, message prefix, shown]
    ["Cannot read properties of undefined (reading '_renderer')", 'warn', '[xterm-disposed] ', false],
    ["cannot read properties of undefined (reading 'dimensions')", 'warn', '[xterm-disposed] ', false],
    ["Cannot read properties of undefined (reading 'length')", 'error', '[error] ', true],
    ['ResizeObserver loop completed with undelivered notifications.', 'warn', '[browser-notice] ', false],
    ['ResizeObserver loop limit exceeded', 'warn', '[browser-notice] ', false],
    ['TypeError: ResizeObserver loop completed in my code', 'error', '[error] ', true],
  ])('%s → %s', (text, level, prefix, shown) => {
    const sent: [string, string][] = [];
    reporting = installErrorReporting((l, m) => void sent.push([l, m]), overlays);
    reporting.report('error', text);
    expect(sent).toEqual([[level, prefix + text]]);
    expect(document.getElementById(OVERLAY_ID) !== null).toBe(shown);
  });

  it('console errors and warnings keep printing and are forwarded once, with no loop when the log fails', async () => {
    const printed = vi.spyOn(console, 'error').mockImplementation(() => {});
    let calls = 0;
    reporting = installErrorReporting(() => {
      calls += 1;
      console.error('from inside the forwarder');
      return Promise.reject('Command frontend_log not found');
    }, overlays);
    console.error('disk', 3);
    await Promise.resolve();
    expect(calls).toBe(1);
    expect(printed).toHaveBeenCalledWith('disk', 3);
  });

  it.each([
    // [console arguments, forwarded line]
    [['plain', 2], '[console] plain 2'],
    [[{ env: { ANTHROPIC_AUTH_TOKEN: 'sk-1' }, title: 't' }], '[console] {"env":"[redacted]","title":"t"}'],
    [[{ block: { apiKey: 'a', providerKeys: { kimi: 'k' }, accessToken: 'x', ok: 1 } }],
      '[console] {"block":{"apiKey":"[redacted]","providerKeys":"[redacted]","accessToken":"[redacted]","ok":1}}'],
    [[[{ OPENAI_API_KEY: 'k', GH_TOKEN: 't', KEYBOARD: 'ok' }]], '[console] [{"OPENAI_API_KEY":"[redacted]","GH_TOKEN":"[redacted]","KEYBOARD":"ok"}]'],
    [[undefined], '[console] undefined'],
  ])('%j forwards %s', (args, line) => {
    expect(consoleLine(args)).toBe(line);
  });

  it('an error argument gives its stack and a circular value does not throw', () => {
    const e = new Error('kaput');
    expect(consoleLine([e])).toBe(`[console] ${e.stack}`);
    const loop: Record<string, unknown> = { a: 1 };
    loop.self = loop;
    expect(redact(loop)).toEqual({ a: 1, self: '[circular]' });
  });
});

describe('start-up failure page', () => {
  it('shows the message as text with a Reload button', () => {
    const root = document.createElement('div');
    document.body.append(root);
    showStartupFailed(root, new Error('<b>chunk</b> failed'));
    expect(root.textContent).toContain('ZARN — STARTUP FAILED');
    expect(root.querySelector('b')).toBeNull();
    expect(root.querySelector('pre')!.textContent).toBe('<b>chunk</b> failed');
    expect(root.querySelector('button')!.textContent).toBe('Reload');
  });
});
