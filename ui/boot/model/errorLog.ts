// What the error overlay shows: one line per report, "[kind] text", with a
// repeat count "  (×N)" instead of a new line when a report equals the one
// before it. Also which reports are the terminal widget's known harmless
// errors after its pane was disposed (logged as warnings, never shown).

export type ReportKind = 'error' | 'promise';

export interface OverlayLine { kind: ReportKind; text: string; count: number }

export const lineText = (line: OverlayLine): string =>
  `[${line.kind}] ${line.text}${line.count > 1 ? `  (×${line.count})` : ''}`;

export class ErrorLog {
  lines: OverlayLine[] = [];

  // Returns true when a new line was appended, false when the last one
  // only counted up.
  add(kind: ReportKind, text: string): boolean {
    const last = this.lines[this.lines.length - 1];
    if (last && last.kind === kind && last.text === text) {
      last.count += 1;
      return false;
    }
    this.lines.push({ kind, text, count: 1 });
    return true;
  }

  clear(): void {
    this.lines = [];
  }
}

const DISPOSED_WIDGET = /cannot read properties of undefined \(reading '(dimensions|_renderer|_core)'\)/i;
export const DISPOSED_WIDGET_MARKER = '[xterm-disposed] ';

export const isDisposedWidgetError = (text: string): boolean => DISPOSED_WIDGET.test(text);

// The web engine's note that a resize observer's callback changed sizes
// again within the frame: the rest is delivered in the next frame, nothing
// failed. It goes to the log as a warning, never to the overlay.
const RESIZE_OBSERVER_NOTICE = /^ResizeObserver loop (completed with undelivered notifications|limit exceeded)/;
export const BROWSER_NOTICE_MARKER = '[browser-notice] ';
export const isBrowserNotice = (text: string): boolean => RESIZE_OBSERVER_NOTICE.test(text);

export function errorEventText(e: { error?: unknown; message?: string }): string {
  const err = e.error as { stack?: unknown } | undefined;
  if (err && typeof err.stack === 'string' && err.stack) return err.stack;
  if (e.message) return e.message;
  if (e.error !== undefined && e.error !== null) return String(e.error);
  return String(e);
}

export function rejectionText(reason: unknown): string {
  const r = reason as { stack?: unknown } | undefined;
  if (r && typeof r.stack === 'string' && r.stack) return r.stack;
  return typeof reason === 'string' ? reason : safeString(reason);
}

function safeString(v: unknown): string {
  try {
    return typeof v === 'object' && v !== null ? JSON.stringify(v) ?? String(v) : String(v);
  } catch {
    return String(v);
  }
}
