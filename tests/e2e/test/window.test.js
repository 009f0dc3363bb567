// The main window as the X server sees it: its title, its size and lower
// size limit, and that it asks for no native frame, so the interface's own
// title bar is the only one and the web view covers the whole window.

import { describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { assertRows } from '../lib/rows.js';
import { geometry, mainWindowOf, parseMotifHints, parseSizeHints, parseText, property } from '../lib/x11.js';

describe('main window', () => {
  const current = freshAppPerTest();

  it('is titled Zarn, 1280×800, no smaller than 720×480 and has no native frame', async () => {
    const { app } = current;
    const windowId = await mainWindowOf(app.pid);

    const { width, height } = await geometry(windowId);
    const sizeHints = parseSizeHints(await property(windowId, 'WM_NORMAL_HINTS') ?? '');
    const motif = parseMotifHints(await property(windowId, '_MOTIF_WM_HINTS'));
    const viewport = await app.browser.execute(() => ({
      width: Math.round(window.innerWidth * window.devicePixelRatio),
      height: Math.round(window.innerHeight * window.devicePixelRatio),
    }));

    const rows = [
      ['title (_NET_WM_NAME)', parseText(await property(windowId, '_NET_WM_NAME')), 'Zarn'],
      ['title (WM_NAME)', parseText(await property(windowId, 'WM_NAME')), 'Zarn'],
      ['window size', { width, height }, { width: 1280, height: 800 }],
      ['minimum size hint', sizeHints.minimum, { width: 720, height: 480 }],
      ['Motif hints present', motif !== undefined, true],
      ['Motif decorations field in use', motif?.decorationsSet, true],
      ['Motif decorations', motif?.decorations, 0],
      // A frame or title bar drawn inside the window would shrink the page.
      ['page viewport', viewport, { width: 1280, height: 800 }],
    ];
    assertRows(rows);
  });
});
