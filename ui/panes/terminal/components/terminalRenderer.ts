// How the panes' terminals draw: the page's GL is looked at once (one small
// context, released at once) and the renderer chosen from it; every pane's
// widget then draws with that renderer. A WebGL context that is lost goes
// back to the DOM renderer for that widget.

import type { Terminal } from '@xterm/xterm';
import { chooseRenderer, type GlReport, type RendererKind } from '../model/rendererChoice';
import { loadWebgl } from './terminalWidget';

const NO_GL: GlReport = { available: false, performanceCaveat: false, renderer: null };

function rendererString(gl: WebGL2RenderingContext): string | null {
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const value: unknown = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  return typeof value === 'string' && value !== '' ? value : null;
}

function probeGl(): GlReport {
  try {
    // A context refused under this flag is one the engine knows to be slow.
    const strict = document.createElement('canvas').getContext('webgl2', { failIfMajorPerformanceCaveat: true });
    const gl = strict ?? document.createElement('canvas').getContext('webgl2');
    if (!gl) return NO_GL;
    const report = { available: true, performanceCaveat: strict === null, renderer: rendererString(gl) };
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return report;
  } catch {
    return NO_GL;
  }
}

let report: GlReport | null = null;
export const glReport = (): GlReport => (report ??= probeGl());

// The window tests and the benchmark draw the panes with one renderer or the
// other; null goes back to the choice.
let forced: RendererKind | null = null;
export const paneRenderer = (): RendererKind => forced ?? chooseRenderer(glReport());

interface DrawnTerminal {
  term: Terminal;
  dropWebgl: (() => void) | null;
}

const drawn = new Set<DrawnTerminal>();

function apply(entry: DrawnTerminal, kind: RendererKind): void {
  if (kind === 'webgl' && !entry.dropWebgl) {
    entry.dropWebgl = loadWebgl(entry.term, () => { entry.dropWebgl = null; });
  } else if (kind === 'dom' && entry.dropWebgl) {
    entry.dropWebgl();
    entry.dropWebgl = null;
  }
}

// Draws an opened widget with the panes' renderer; returns the disposer.
export function drawWithPaneRenderer(term: Terminal): () => void {
  const entry: DrawnTerminal = { term, dropWebgl: null };
  drawn.add(entry);
  apply(entry, paneRenderer());
  return () => {
    drawn.delete(entry);
    entry.dropWebgl?.();
    entry.dropWebgl = null;
  };
}

export function forcePaneRenderer(kind: RendererKind | null): RendererKind {
  forced = kind;
  const now = paneRenderer();
  for (const entry of drawn) apply(entry, now);
  return now;
}

// What each drawn widget draws with now (a lost context shows as 'dom').
export const drawnRenderers = (): RendererKind[] => [...drawn].map((entry) => (entry.dropWebgl ? 'webgl' : 'dom'));
