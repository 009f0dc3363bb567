// The pane layout under a real pointer from the X server: dragging a split's
// handle resizes both sides (every size the store is given adds up to 100,
// and the page carries "zarn-resizing" only while the handle is held), and
// a pane carried by its header swaps with the pane it is dropped on, or
// moves to the root when dropped on an edge strip.

import { beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';
import {
  activeWorkspace, dismissWelcome, leaf, pane, path, pointer, pointOf, shapeOf, showWorkspace, split, withStores,
} from '../lib/ui.js';

const resizing = (browser) => browser.execute(() => document.documentElement.classList.contains('zarn-resizing'));
const paneSelector = (id) => `.zarn-pane[data-block-id="${id}"]`;
// The empty middle of a pane's header: a press there (not on a button) picks the pane up.
const grip = (id) => `${paneSelector(id)} .zarn-pane-row .zarn-pane-fill`;

describe('pane layout', () => {
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('resizes a split with its handle', async () => {
    const { browser, pid } = current.app;
    const windowId = await mainWindowOf(pid);
    await showWorkspace(browser, {
      id: 'w', name: 'Layout', blocks: { a: pane('a'), b: pane('b') },
      root: split('s', 'horizontal', [50, 50], [leaf('a'), leaf('b')]),
    });
    // Every size the split is given while the handle moves.
    await withStores(browser, (s) => {
      window.__sizesSeen = [];
      s.workspaces.subscribe((state) => {
        const root = state.workspaces.find((w) => w.id === 'w')?.root;
        if (root?.type === 'split') window.__sizesSeen.push(root.sizes);
      });
    });
    const handle = '[data-node-id="s"] > .zarn-resize-handle';
    const from = await pointOf(browser, handle);
    const to = { x: from.x + 240, y: from.y };
    const before = await resizing(browser);
    await pointer(windowId, [['move', from], ['down'], ...path(from, to).slice(0, 4)]);
    // The page takes the pointer's events a moment after the X server sends them.
    const held = await waitFor('"zarn-resizing" while the handle is held', () => resizing(browser)).catch(() => false);
    await pointer(windowId, [...path(from, to).slice(4), ['up']]);
    await waitFor('the class to go once the handle is let go', async () => !(await resizing(browser))).catch(() => {});
    const after = await resizing(browser);

    const sizes = (await activeWorkspace(browser)).root.sizes;
    const seen = await browser.execute(() => window.__sizesSeen);
    const widths = await browser.execute((a, b) => [a, b].map((sel) => document.querySelector(sel).getBoundingClientRect().width),
      paneSelector('a'), paneSelector('b'));
    const { areaWidth, scale } = await browser.execute(() => ({
      areaWidth: document.querySelector('.zarn-workspace-area').getBoundingClientRect().width, scale: window.devicePixelRatio,
    }));
    const expectedFirst = 50 + (240 / scale / areaWidth) * 100;
    assertRows([
      ['"zarn-resizing" before the press', before, false],
      ['"zarn-resizing" while the handle is held', held, true],
      ['"zarn-resizing" after the release', after, false],
      ['sizes were set while dragging', seen.length > 1, true],
      ['every size set adds up to 100', seen.filter((s) => Math.abs(s[0] + s[1] - 100) > 0.01), []],
      ['final sizes add up to 100', Math.round((sizes[0] + sizes[1]) * 100) / 100, 100],
      // The handle followed the pointer (within the handle's own width).
      ['first share follows the pointer', Math.abs(sizes[0] - expectedFirst) < 2, true],
      ['drawn widths follow the shares', Math.abs(widths[0] / (widths[0] + widths[1]) - sizes[0] / 100) < 0.02, true],
    ]);
  });

  it('swaps a pane with the one it is dropped on, and moves it to the root at an edge strip', async () => {
    const { browser, pid } = current.app;
    const windowId = await mainWindowOf(pid);
    await showWorkspace(browser, {
      id: 'w', name: 'Layout', blocks: { a: pane('a'), b: pane('b'), c: pane('c') },
      root: split('s', 'horizontal', [50, 50], [leaf('a'), split('t', 'vertical', [50, 50], [leaf('b'), leaf('c')])]),
    });
    const carry = async (id, target) => {
      const from = await pointOf(browser, grip(id));
      await pointer(windowId, [['move', from], ['down'], ...path(from, { x: from.x + 20, y: from.y + 20 }, 2)]);
      // The edge strips exist only while a pane is carried.
      const to = await waitFor(`a place to drop ${id} on`, () => pointOf(browser, target).catch(() => undefined));
      await pointer(windowId, [...path({ x: from.x + 20, y: from.y + 20 }, to), ['up']]);
    };

    await carry('a', `${paneSelector('c')} .zarn-drop-overlay`);
    const swapped = await waitFor('the swap', async () => {
      const shape = shapeOf((await activeWorkspace(browser)).root);
      return shape.children[0] === 'c' ? shape : undefined;
    }).catch(async () => shapeOf((await activeWorkspace(browser)).root));
    await carry('a', '.zarn-edge-strip.is-left');
    const moved = await waitFor('the move to the root', async () => {
      const shape = shapeOf((await activeWorkspace(browser)).root);
      return shape.children.length === 3 ? shape : undefined;
    }).catch(async () => shapeOf((await activeWorkspace(browser)).root));
    const drawnOrder = await browser.execute(() => [...document.querySelectorAll('.zarn-workspace:not([hidden]) .zarn-pane')]
      .sort((p, q) => p.getBoundingClientRect().left - q.getBoundingClientRect().left)
      .map((p) => p.dataset.blockId));
    assertRows([
      ['after the drop in the middle of c', swapped, { direction: 'horizontal', children: ['c', { direction: 'vertical', children: ['b', 'a'] }] }],
      ['after the drop on the left strip', moved, { direction: 'horizontal', children: ['a', 'c', 'b'] }],
      ['panes drawn left to right', drawnOrder, ['a', 'c', 'b']],
      ['nothing is carried any more', await browser.execute(() => document.querySelector('.zarn-edge-strip') === null), true],
    ]);
  });
});
