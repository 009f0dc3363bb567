// In the test-mode program only (where the window tests' hook exists), the
// window tests and the benchmark read what a terminal pane shows and how
// far its output has got, type into it as a keyboard would, and make a bare
// widget with the pane's own settings to compare against.

import type { TerminalRegistry } from '../../../base/model/terminalRegistry';
import type { StoreApi } from 'zustand/vanilla';
import type { ThemeState } from '../../../theme/model/themeStore';
import type { TypingShare } from '../model/outputScheduler';
import { FlowControl, type FlowLimits } from '../model/flowControl';
import { terminalOutput } from './pageOutput';
import { pageScrollTimers } from './pageScrollTimers';
import type { GraphicsFacts, GlReport, RendererKind } from '../model/rendererChoice';
import type { Terminal } from '@xterm/xterm';

// How the benchmark's bare widget draws: with the panes' renderer unless
// told, with some of the pane's options changed; `streaming` turns smooth
// scrolling off on the scroll area after opening, as the pane does while
// output streams; `links: false` leaves out the clickable links add-on.
export interface BareWidgetOptions {
  renderer?: RendererKind;
  options?: Record<string, unknown>;
  streaming?: boolean;
  links?: boolean;
}

// The pane's output path rebuilt around a bare widget, each stage on or off,
// so the benchmark finds what each one costs: a session's messages go
// through flow control with these limits (the pane's when left out) and,
// unless `scheduler` is false, through the page's output scheduler; the
// pane's own work on its output can be added one piece at a time.
export interface FeedStages {
  scheduler?: boolean;
  limits?: FlowLimits;
  status?: boolean; // the status detector reads each message
  scrolling?: boolean; // smooth scrolling off while output streams
  parserHooks?: boolean; // the pane's escape-sequence handlers
  focused?: boolean; // the widget has the keyboard, as the active pane's has
  // The pane's host element and what it adds once open: its style rules,
  // the cursor blinking on the page's timer and the input field resting.
  paneHost?: boolean;
}

export interface WidgetFeed {
  push(data: Uint8Array): void;
  readonly queued: number; // bytes not parsed yet
  dispose(): void;
}

export interface RendererState {
  // What the panes draw with now, what the choice gave and from what, the
  // page's look at WebGL, and what each drawn pane's widget draws with (a
  // lost context shows as 'dom').
  inUse: RendererKind;
  chosen: RendererKind;
  facts: GraphicsFacts;
  gl: GlReport;
  drawn: RendererKind[];
}

export interface BareWidget {
  write(data: string | Uint8Array): Promise<void>;
  feed(stages: FeedStages, session: { pause(): void; resume(): void }): WidgetFeed;
  dispose(): void;
}

export interface TerminalTestReader {
  text(blockId: string): string | null;
  outputLength(blockId: string): number | null;
  pendingLength(blockId: string): number | null;
  input(blockId: string, data: string): boolean;
  nextOutputArrived(blockId: string): Promise<number> | null;
  nextOutputParsed(blockId: string): Promise<void> | null;
  // Keeps what the widget is handed from now on; `recordedBetween` gives the
  // part from the first `first` to the end of the line of the next `last`
  // (null while there is none). `recordedPieces` gives the recording as it
  // was handed over, unjoined, for a reader of more text than one string
  // should hold; a new `record` drops it.
  record(blockId: string): boolean;
  recordedBetween(blockId: string, first: string, last: string): string | null;
  recordedPieces(blockId: string): readonly Uint8Array[] | null;
  bareWidget(element: HTMLElement, how?: BareWidgetOptions): Promise<BareWidget>;
  // How the page's panes share output while someone types (the benchmark
  // compares settings in one run); the setting in use when called without.
  typingShare(share?: TypingShare): TypingShare;
  // Draws every pane with `kind` from now on (null: the choice again); the
  // state after, or as it is when called without.
  renderer(kind?: RendererKind | null): Promise<RendererState>;
}

declare global {
  interface Window {
    __zarnTestTerminals?: TerminalTestReader;
  }
}

// Loaded when asked for, so the widget stays out of what a start loads.
async function bareWidget(theme: StoreApi<ThemeState>, element: HTMLElement, how: BareWidgetOptions = {}): Promise<BareWidget> {
  const { createTerminalWidget, loadWebgl, lookOf, setSmoothScroll } = await import('./terminalWidget');
  const { paneRenderer } = await import('./terminalRenderer');
  const drawWith = how.renderer ?? (await paneRenderer());
  const { themeId, customThemes } = theme.getState();
  const widget = createTerminalWidget(lookOf(themeId, customThemes), how.links === false ? undefined : () => {});
  Object.assign(widget.term.options, how.options ?? {});
  widget.term.open(element);
  if (how.streaming) setSmoothScroll(widget.term, 0);
  const dropWebgl = drawWith === 'dom' ? () => {} : loadWebgl(widget.term);
  widget.fit.fit();
  const { StatusDetector } = await import('../model/statusDetector');
  const { ScrollWhileStreaming } = await import('../model/scrollWhileStreaming');
  const { installParserHooks } = await import('../model/parserHooks');
  const blinking = await import('./cursorBlink');
  const resting = await import('./restingInput');
  return {
    write: (data) => new Promise<void>((resolve) => widget.term.write(data, resolve)),
    feed(stages, session) {
      const scrolling = stages.scrolling
        ? new ScrollWhileStreaming((ms) => setSmoothScroll(widget.term, ms), pageScrollTimers)
        : null;
      const write = (data: Uint8Array, parsed: () => void) => {
        scrolling?.onOutput();
        widget.term.write(data, parsed);
      };
      const dropHooks = stages.parserHooks
        ? installParserHooks(widget.term.parser, { folderChanged: () => {}, copyToClipboard: () => {} })
        : () => {};
      const status = stages.status ? new StatusDetector(undefined, () => {}) : null;
      const dropPaneHost = stages.paneHost ? asInPaneHost(blinking, resting, element, widget.term) : () => {};
      const focusedBefore = document.activeElement;
      if (stages.focused) widget.term.focus();
      const scheduled = stages.scheduler === false ? null : terminalOutput.add({ write });
      const flow = new FlowControl({
        write: (data, drawn) => (scheduled ? scheduled.push(data, drawn) : write(data, drawn)),
        pause: () => session.pause(),
        resume: () => session.resume(),
      }, stages.limits);
      return {
        push(data) {
          flow.push(data);
          status?.onOutput(data);
        },
        get queued() { return flow.queued; },
        dispose() {
          flow.dispose();
          scheduled?.dispose();
          status?.stop();
          scrolling?.dispose();
          dropHooks();
          dropPaneHost();
          if (stages.focused && focusedBefore instanceof HTMLElement) focusedBefore.focus();
        },
      };
    },
    dispose() {
      dropWebgl();
      widget.term.dispose();
    },
  };
}

// What the pane's open step adds to its widget's element (see mountTerminal).
function asInPaneHost(
  { blinkCursorOnTimer }: typeof import('./cursorBlink'),
  { restWhileIdle }: typeof import('./restingInput'),
  element: HTMLElement,
  term: Terminal,
): () => void {
  element.classList.add('zarn-terminal-host');
  const stopBlinking = blinkCursorOnTimer(element, term);
  const input = term.textarea;
  const stopResting = input ? restWhileIdle(element, input, { enabled: () => true }) : () => {};
  return () => {
    stopResting();
    stopBlinking();
    element.classList.remove('zarn-terminal-host');
  };
}

async function renderer(terminals: TerminalRegistry, kind?: RendererKind | null): Promise<RendererState> {
  const { chosenRenderer, drawnRenderers, forcePaneRenderer, graphicsFacts, lookedAtGl, paneRenderer } = await import('./terminalRenderer');
  if (kind !== undefined) await forcePaneRenderer(terminals, kind);
  return {
    inUse: await paneRenderer(), chosen: await chosenRenderer(), facts: await graphicsFacts(), gl: lookedAtGl(), drawn: drawnRenderers(terminals),
  };
}

// Pieces of UTF-8 as one text; a character cut between two pieces is whole.
function decodeAll(pieces: readonly Uint8Array[]): string {
  const decoder = new TextDecoder();
  return pieces.map((piece) => decoder.decode(piece, { stream: true })).join('') + decoder.decode();
}

// The panes are read from `terminals`; the bare widget takes the panes'
// look from `theme`.
export function exposeTerminalsToTests(terminals: TerminalRegistry, theme: StoreApi<ThemeState>): boolean {
  if (typeof window === 'undefined' || !window.__zarnTest) return false;
  const { terminalOf } = terminals;
  window.__zarnTestTerminals = Object.freeze({
    text: (id: string) => terminalOf(id)?.bufferText() ?? null,
    outputLength: (id: string) => terminalOf(id)?.outputLength() ?? null,
    pendingLength: (id: string) => terminalOf(id)?.pendingLength() ?? null,
    input(id: string, data: string) {
      const terminal = terminalOf(id);
      terminal?.input(data);
      return terminal !== undefined;
    },
    nextOutputArrived: (id: string) => terminalOf(id)?.nextOutputArrived() ?? null,
    nextOutputParsed: (id: string) => terminalOf(id)?.nextOutputParsed() ?? null,
    record(id: string) {
      const terminal = terminalOf(id);
      terminal?.record();
      return terminal !== undefined;
    },
    recordedBetween(id: string, first: string, last: string) {
      const text = decodeAll(terminalOf(id)?.recorded() ?? []);
      const start = text.indexOf(first);
      const lastAt = start < 0 ? -1 : text.indexOf(last, start);
      const end = lastAt < 0 ? -1 : text.indexOf('\n', lastAt);
      return end < 0 ? null : text.slice(start, end + 1);
    },
    recordedPieces: (id: string) => terminalOf(id)?.recorded() ?? null,
    bareWidget: (element: HTMLElement, how?: BareWidgetOptions) => bareWidget(theme, element, how),
    typingShare(share?: TypingShare) {
      if (share) terminalOutput.share = { ...share };
      return { ...terminalOutput.share };
    },
    renderer: (kind?: RendererKind | null) => renderer(terminals, kind),
  });
  return true;
}
