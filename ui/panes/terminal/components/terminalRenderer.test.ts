import type { Terminal } from '@xterm/xterm';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTerminalRegistry, type RegisteredTerminal } from '../../../base/model/terminalRegistry';

// How the WebGL add-on behaves when a widget is switched to it.
type Load = 'loads' | 'throws' | 'loses its context later';
const webgl = vi.hoisted(() => ({ load: 'loads' as string, lose: [] as Array<() => void> }));

vi.mock('./terminalWidget', () => ({
  loadWebgl: (_term: unknown, onLoss: () => void) => {
    if (webgl.load === 'throws') onLoss();
    if (webgl.load === 'loses its context later') webgl.lose.push(onLoss);
    return () => {};
  },
}));

const { drawWithPaneRenderer, drawnRenderers, forcePaneRenderer } = await import('./terminalRenderer');

describe('what a pane is reported to draw with', () => {
  const terminals = createTerminalRegistry();
  let dispose = () => {};
  afterEach(async () => {
    dispose();
    webgl.lose = [];
    await forcePaneRenderer(terminals, null);
  });

  it.each<[Load, string[]]>([
    ['loads', ['webgl']],
    // The failed load left the widget on its DOM renderer.
    ['throws', ['dom']],
    ['loses its context later', ['dom']],
  ])('when the WebGL add-on %s: %j', async (load, expected) => {
    webgl.load = load;
    const drawing = drawWithPaneRenderer({} as Terminal);
    const unregister = terminals.register('t1', { drawing } as unknown as RegisteredTerminal);
    dispose = () => { unregister(); drawing.dispose(); };
    await forcePaneRenderer(terminals, 'webgl');
    for (const lose of webgl.lose) lose();
    expect(drawnRenderers(terminals)).toEqual(expected);
  });
});
