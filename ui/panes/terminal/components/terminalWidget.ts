// The terminal widget of a pane: its settings, its colours from the theme,
// and its add-ons (fitting to the element, clickable links, WebGL drawing
// while its context lives, where the panes draw with WebGL).

import { Terminal, type ITheme } from '@xterm/xterm';
import { FitAddon } from '@xterm/addon-fit';
import { WebLinksAddon } from '@xterm/addon-web-links';
import { WebglAddon } from '@xterm/addon-webgl';
import '@xterm/xterm/css/xterm.css';
import { DEFAULT_TERM_FONT, resolveTheme, terminalColors } from '../../../theme/model/themeStore';
import type { Theme } from '../../../theme/model/themes';
import { SMOOTH_SCROLL_MS } from '../model/scrollWhileStreaming';

export const MIN_ELEMENT_PX = 20;

export function widgetLook(theme: Theme): { theme: ITheme; fontFamily: string } {
  return { theme: terminalColors(theme) as ITheme, fontFamily: theme.font?.mono || DEFAULT_TERM_FONT };
}

export function lookOf(themeId: string, customThemes: readonly Theme[]): { theme: ITheme; fontFamily: string } {
  return widgetLook(resolveTheme(themeId, customThemes));
}

export interface TerminalWidget {
  term: Terminal;
  fit: FitAddon;
}

// Without `openLink` the widget has no clickable links (the benchmark's
// widget, to weigh that add-on).
export function createTerminalWidget(
  look: { theme: ITheme; fontFamily: string },
  openLink?: (event: MouseEvent, uri: string) => void,
): TerminalWidget {
  const term = new Terminal({
    fontSize: 13,
    lineHeight: 1.15,
    scrollback: 5000,
    smoothScrollDuration: SMOOTH_SCROLL_MS,
    cursorBlink: true,
    cursorStyle: 'bar',
    allowProposedApi: true,
    allowTransparency: true,
    ...look,
  });
  const fit = new FitAddon();
  term.loadAddon(fit);
  if (openLink) term.loadAddon(new WebLinksAddon(openLink));
  return { term, fit };
}

// WebGL when the web view can give a context; on its loss the widget goes
// on with its DOM renderer and `onLoss` is told. Returns the disposer.
export function loadWebgl(term: Terminal, onLoss: () => void = () => {}): () => void {
  let webgl: WebglAddon | null = null;
  try {
    webgl = new WebglAddon();
    const addon = webgl;
    addon.onContextLoss(() => {
      addon.dispose();
      if (webgl === addon) webgl = null;
      onLoss();
    });
    term.loadAddon(addon);
  } catch {
    webgl?.dispose();
    webgl = null;
    onLoss();
  }
  return () => {
    webgl?.dispose();
    webgl = null;
  };
}

// Turns smooth scrolling to `ms` of animation (0: off) without a change of
// the widget's options: any option change makes the widget redraw every row
// and its DOM renderer write its style sheet afresh, which restyles the whole
// page (a long frame for every pane, each time output starts or stops). The
// one part that reads this option, the scroll area's animation, is set
// directly, and the option's value follows silently. Where those parts are
// not found the option is set as usual.
interface SmoothScrollParts {
  optionsService?: { rawOptions?: { smoothScrollDuration?: number } };
  _viewport?: { _scrollableElement?: { _scrollable?: { setSmoothScrollDuration?(ms: number): void } } };
}

export function setSmoothScroll(term: Terminal, ms: number): void {
  const core = (term as unknown as { _core?: SmoothScrollParts })._core;
  const scrollable = core?._viewport?._scrollableElement?._scrollable;
  const raw = core?.optionsService?.rawOptions;
  if (!scrollable?.setSmoothScrollDuration || !raw || !('smoothScrollDuration' in raw)) {
    term.options.smoothScrollDuration = ms;
    return;
  }
  raw.smoothScrollDuration = ms;
  scrollable.setSmoothScrollDuration(ms);
}

// Resizes the widget to the fit add-on's proposal, unless the element is too
// small to measure or the proposal is not a usable size.
export function fitWidget({ term, fit }: TerminalWidget, element: HTMLElement): void {
  if (element.clientWidth < MIN_ELEMENT_PX || element.clientHeight < MIN_ELEMENT_PX) return;
  const size = fit.proposeDimensions();
  if (!size || !Number.isFinite(size.cols) || !Number.isFinite(size.rows) || size.cols < 1 || size.rows < 1) return;
  if (size.cols === term.cols && size.rows === term.rows) return;
  if (term.element) keepUnchangedStyleSheets(term.element);
  term.resize(size.cols, size.rows);
}

// The DOM renderer writes its style sheets afresh on every resize, with the
// same text as before; each write restyles the whole page, so a split, a
// close or a window resize beside a terminal cost a long frame. Its sheets
// ignore a write that would not change their text. Checked at each resize,
// since a renderer made anew (a lost WebGL context) brings new sheets.
const guardedSheets = new WeakSet<Element>();
const textContent = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent')!;

export function keepUnchangedStyleSheets(widgetElement: HTMLElement): void {
  for (const sheet of widgetElement.querySelectorAll('.xterm-screen > style')) {
    if (guardedSheets.has(sheet)) continue;
    guardedSheets.add(sheet);
    Object.defineProperty(sheet, 'textContent', {
      configurable: true,
      get(this: Node) { return textContent.get!.call(this); },
      set(this: Node, text: string | null) {
        if (textContent.get!.call(this) !== text) textContent.set!.call(this, text);
      },
    });
  }
}

export function bufferText(term: Terminal): string {
  const buffer = term.buffer.active;
  const lines: string[] = [];
  for (let i = 0; i < buffer.length; i++) {
    const line = buffer.getLine(i);
    if (!line) continue;
    // A wrapped row goes on the line above it, as the program printed it.
    const text = line.translateToString(true);
    if (line.isWrapped && lines.length > 0) lines[lines.length - 1] += text;
    else lines.push(text);
  }
  return lines.join('\n');
}
