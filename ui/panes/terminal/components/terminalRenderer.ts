// How the panes' terminals draw. Once per page, the program is asked whether
// the web engine's GL runs on a GPU, and only then is one small WebGL
// context made (and released at once) to see what it reports; the renderer
// is chosen from both. A pane's widget draws with its DOM renderer until the
// choice is in (so its first frame never waits for a GL context), then with
// the chosen one. A WebGL context that is lost goes back to the DOM
// renderer for that widget.

import type { Terminal } from '@xterm/xterm';
import type { TerminalRegistry, WidgetDrawing } from '../../../base/model/terminalRegistry';
import { programGpu } from '../../../base/page/programGpu';
import { chooseRenderer, needsGlLook, type GlReport, type GraphicsFacts, type RendererKind } from '../model/rendererChoice';
import { loadWebgl } from './terminalWidget';

const NO_GL: GlReport = { available: false, performanceCaveat: false, renderer: null };

function rendererString(gl: WebGL2RenderingContext): string | null {
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const value: unknown = gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER);
  return typeof value === 'string' && value !== '' ? value : null;
}

function lookAtGl(): GlReport {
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

let glLook: GlReport | null = null;
const glReport = (): GlReport => (glLook ??= lookAtGl());

let facts: Promise<GraphicsFacts> | null = null;
export const graphicsFacts = (): Promise<GraphicsFacts> => (facts ??= programGpu().then((gpu) => ({
  gpu, gl: needsGlLook(gpu) ? glReport() : null,
})));

// The window tests and the benchmark draw the panes with one renderer or the
// other; null goes back to the choice.
let forced: RendererKind | null = null;
export const chosenRenderer = async (): Promise<RendererKind> => chooseRenderer(await graphicsFacts());
export const paneRenderer = async (): Promise<RendererKind> => forced ?? (await chosenRenderer());

interface DrawnTerminal {
  term: Terminal;
  dropWebgl: (() => void) | null;
  disposed: boolean;
}

function apply(entry: DrawnTerminal, kind: RendererKind): void {
  if (entry.disposed) return;
  if (kind === 'webgl' && !entry.dropWebgl) {
    // A load that fails calls the loss callback before it returns: the
    // widget then still draws with DOM, and must be reported so.
    let lost = false;
    const drop = loadWebgl(entry.term, () => { lost = true; entry.dropWebgl = null; });
    if (!lost) entry.dropWebgl = drop;
  } else if (kind === 'dom' && entry.dropWebgl) {
    entry.dropWebgl();
    entry.dropWebgl = null;
  }
}

// Draws an opened widget with the panes' renderer until it is disposed; the
// pane's entry in the terminal registry carries the answer.
export function drawWithPaneRenderer(term: Terminal): WidgetDrawing & { dispose(): void } {
  const entry: DrawnTerminal = { term, dropWebgl: null, disposed: false };
  void chosenRenderer().then((chosen) => apply(entry, forced ?? chosen));
  return {
    drawsWith: () => (entry.dropWebgl ? 'webgl' : 'dom'),
    drawWith: (kind) => apply(entry, kind),
    dispose() {
      entry.disposed = true;
      entry.dropWebgl?.();
      entry.dropWebgl = null;
    },
  };
}

// Draws every mounted pane with `kind` (null: with the choice again).
export async function forcePaneRenderer(terminals: TerminalRegistry, kind: RendererKind | null): Promise<RendererKind> {
  forced = kind;
  const now = await paneRenderer();
  for (const terminal of terminals.all()) terminal.drawing?.drawWith(now);
  return now;
}

// What each drawn widget draws with now (a lost context shows as 'dom'),
// and the page's look at WebGL (made now if the choice did not need it).
export const drawnRenderers = (terminals: TerminalRegistry): RendererKind[] =>
  terminals.all().flatMap((terminal) => (terminal.drawing ? [terminal.drawing.drawsWith()] : []));
export const lookedAtGl = (): GlReport => glReport();
