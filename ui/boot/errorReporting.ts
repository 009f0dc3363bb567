// The interface's error reporting, installed before anything else runs:
// uncaught errors and unhandled rejections appear on an on-screen overlay
// and go to the native log, and console errors and warnings are forwarded
// there too. The overlay is built with text nodes only (reports may hold
// markup from anywhere). Forwarding never reports its own failures and is
// guarded against re-entry, so a broken native log cannot loop.

import {
  BROWSER_NOTICE_MARKER, DISPOSED_WIDGET_MARKER, ErrorLog, errorEventText, isBrowserNotice, isDisposedWidgetError, lineText, rejectionText, type ReportKind,
} from './model/errorLog';
import { consoleLine } from './model/redact';
import { openOverlayBox } from '../base/page/overlayBox';
import type { OverlayStore } from '../base/model/overlays';

export type LogSend = (level: 'error' | 'warn', message: string) => Promise<unknown> | void;

declare global {
  interface Window {
    __zarnOverlayV2?: boolean;
  }
}

export const OVERLAY_ID = 'zarn-error-overlay';

export interface ErrorReporting {
  report(kind: ReportKind, text: string): void;
  dismiss(): void;
  uninstall(): void;
}

// `overlays` is the page's, which its root hands on to the program.
export function installErrorReporting(send: LogSend, overlays: OverlayStore, win: Window = window): ErrorReporting {
  const doc = win.document;
  const log = new ErrorLog();
  let overlay: HTMLElement | null = null;
  let body: HTMLElement | null = null;
  // Browser panes hide under the overlay while it shows.
  let closeBox: (() => void) | null = null;
  let forwarding = false;

  const forward = (level: 'error' | 'warn', message: string) => {
    if (forwarding) return;
    forwarding = true;
    try {
      const pending = send(level, message);
      if (pending && typeof (pending as Promise<unknown>).catch === 'function') (pending as Promise<unknown>).catch(() => {});
    } catch {
      // The native log is gone; nothing else to tell.
    } finally {
      forwarding = false;
    }
  };

  const dismiss = () => {
    closeBox?.();
    closeBox = null;
    overlay?.remove();
    overlay = null;
    body = null;
    log.clear();
  };

  const onKey = (e: KeyboardEvent) => {
    if (!overlay || e.key !== 'Escape') return;
    e.preventDefault();
    e.stopImmediatePropagation();
    dismiss();
  };

  const ensureOverlay = (): HTMLElement => {
    if (overlay && body) return body;
    overlay = doc.createElement('div');
    overlay.id = OVERLAY_ID;
    Object.assign(overlay.style, {
      position: 'fixed', left: '8px', right: '8px', bottom: '8px', zIndex: '99999', maxHeight: '42vh', overflow: 'auto',
      font: '11px/1.4 monospace', background: '#3a0b0e', color: '#ffd9d9', border: '1px solid #a3262e', borderRadius: '6px',
      whiteSpace: 'pre-wrap',
    });
    const header = doc.createElement('div');
    Object.assign(header.style, { position: 'sticky', top: '0', display: 'flex', justifyContent: 'space-between', padding: '4px 8px', background: '#5a1016' });
    const title = doc.createElement('span');
    title.textContent = '⚠ ZARN ERRORS';
    const button = doc.createElement('button');
    button.type = 'button';
    button.textContent = '✕ dismiss (Esc)';
    button.addEventListener('click', dismiss);
    header.append(title, button);
    body = doc.createElement('div');
    body.style.padding = '4px 8px';
    overlay.append(header, body);
    (doc.body ?? doc.documentElement).append(overlay);
    closeBox = openOverlayBox(overlays, overlay);
    return body;
  };

  const report = (kind: ReportKind, text: string) => {
    if (isDisposedWidgetError(text)) {
      forward('warn', DISPOSED_WIDGET_MARKER + text);
      return;
    }
    if (isBrowserNotice(text)) {
      forward('warn', BROWSER_NOTICE_MARKER + text);
      return;
    }
    forward('error', `[${kind}] ${text}`);
    const target = ensureOverlay();
    if (log.add(kind, text)) {
      const row = doc.createElement('div');
      target.append(row);
    }
    const rows = target.children;
    const last = log.lines[log.lines.length - 1]!;
    rows[rows.length - 1]!.textContent = lineText(last);
    if (overlay) overlay.scrollTop = overlay.scrollHeight;
  };

  const onError = (e: ErrorEvent) => report('error', errorEventText(e));
  const onRejection = (e: PromiseRejectionEvent) => report('promise', rejectionText(e.reason));

  const con = (win as unknown as { console: Console }).console;
  const original = { error: con.error, warn: con.warn };
  con.error = (...args: unknown[]) => {
    original.error.apply(con, args);
    forward('error', consoleLine(args));
  };
  con.warn = (...args: unknown[]) => {
    original.warn.apply(con, args);
    forward('warn', consoleLine(args));
  };
  win.addEventListener('error', onError);
  win.addEventListener('unhandledrejection', onRejection);
  win.addEventListener('keydown', onKey, true);
  win.__zarnOverlayV2 = true;

  return {
    report,
    dismiss,
    uninstall() {
      con.error = original.error;
      con.warn = original.warn;
      win.removeEventListener('error', onError);
      win.removeEventListener('unhandledrejection', onRejection);
      win.removeEventListener('keydown', onKey, true);
      dismiss();
      delete win.__zarnOverlayV2;
    },
  };
}

// The static page shown when the interface cannot start at all.
export function showStartupFailed(root: HTMLElement, error: unknown): void {
  const doc = root.ownerDocument;
  const page = doc.createElement('div');
  Object.assign(page.style, {
    position: 'fixed', inset: '0', background: '#07080a', color: '#e8e8e8', display: 'flex', flexDirection: 'column',
    alignItems: 'center', justifyContent: 'center', gap: '12px', font: '13px/1.5 monospace', padding: '24px',
  });
  const title = doc.createElement('div');
  title.textContent = 'ZARN — STARTUP FAILED';
  title.style.letterSpacing = '0.2em';
  const message = doc.createElement('pre');
  message.textContent = error instanceof Error ? error.message : String(error);
  message.style.whiteSpace = 'pre-wrap';
  const reload = doc.createElement('button');
  reload.type = 'button';
  reload.textContent = 'Reload';
  reload.addEventListener('click', () => doc.defaultView?.location.reload());
  page.append(title, message, reload);
  root.replaceChildren(page);
}
