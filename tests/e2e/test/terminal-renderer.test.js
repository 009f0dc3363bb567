// How terminal panes draw in the real window: on a machine without a GPU
// render node (the web engine's GL is then software) the panes draw with the
// DOM renderer, their rows as text in the document; drawn with WebGL
// instead, a pane whose GL context is lost goes on drawing with the DOM
// renderer and keeps its text and shell.

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { inPage, waitForTestBridge } from '../lib/page.js';
import { screenText, waitForCleanPrompt } from '../lib/terminals.js';
import { dismissWelcome, leaf, showWorkspace, split, terminal } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const IDS = ['r1', 'r2'];
const ENTER = '\uE007';

// Without a kind it only reads: an undefined argument reaches the page as
// null, which would put every pane back on the chosen renderer.
const renderer = async (browser, kind) => {
  const answer = kind === undefined
    ? await inPage(browser, 'async () => window.__zarnTestTerminals.renderer()')
    : await inPage(browser, 'async (kind) => window.__zarnTestTerminals.renderer(kind)', kind);
  if (answer.thrown) throw new Error(answer.thrown);
  return answer.value;
};
// What the pane shows on screen: the DOM renderer's rows, and whether a
// WebGL canvas draws it instead.
const drawn = (browser, id) => browser.execute((blockId) => {
  const screen = document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .xterm-screen`);
  const rows = screen?.querySelector('.xterm-rows');
  return { canvases: screen?.querySelectorAll('canvas').length ?? 0, rows: rows && rows.childElementCount > 0 ? rows.textContent : '' };
}, id);

async function typeLine(browser, id, line) {
  await browser.$(`.zarn-pane[data-block-id="${id}"] .xterm-screen`).click();
  for (const key of [...line, ENTER]) await browser.keys(key);
}

async function waitForRows(browser, id, what, test) {
  let last = null;
  await waitFor(what, async () => {
    last = await drawn(browser, id);
    return test(last);
  }, { timeout: 20_000 }).catch((error) => {
    throw new Error(`${error.message}\nthe pane draws: ${JSON.stringify(last)}`);
  });
  return last;
}

describe('terminal renderer', () => {
  let app;
  let folder;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'zarn-renderer-'));
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await showWorkspace(app.browser, {
      id: 'w1',
      name: 'renderers',
      root: split('s', 'horizontal', [50, 50], IDS.map(leaf)),
      blocks: Object.fromEntries(IDS.map((id) => [id, terminal(id, { cwd: folder })])),
    });
    for (const id of IDS) await waitForCleanPrompt(app.browser, id);
  });

  after(async () => {
    await app?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('draws with the DOM renderer where the program finds no GPU', async (t) => {
    const state = await renderer(app.browser);
    if (state.facts.gpu !== false) {
      t.skip(`this machine has a GPU render node: ${JSON.stringify(state.facts)}`);
      return;
    }
    assert.deepEqual({ inUse: state.inUse, drawn: state.drawn }, { inUse: 'dom', drawn: ['dom', 'dom'] });
    await typeLine(app.browser, 'r1', 'echo "dom=$((20+3))"');
    const shown = await waitForRows(app.browser, 'r1', 'the answer in the rows', (d) => d.rows.includes('dom=23'));
    assert.equal(shown.canvases, 0);
  });

  it('goes back to the DOM renderer when a WebGL context is lost', async (t) => {
    if (!(await renderer(app.browser)).gl.available) {
      t.skip('no WebGL 2 context under this display');
      return;
    }
    const state = await renderer(app.browser, 'webgl');
    try {
      assert.deepEqual(state.drawn, ['webgl', 'webgl']);
      await waitForRows(app.browser, 'r1', 'a WebGL canvas in place of the rows', (d) => d.canvases > 0 && d.rows === '');
      const lost = await app.browser.execute((blockId) => {
        // The widget's own 2D layers are "xterm-…-layer" canvases; the WebGL one has no class.
        const canvas = document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .xterm-screen canvas:not([class])`);
        const lose = canvas?.getContext('webgl2')?.getExtension('WEBGL_lose_context');
        lose?.loseContext();
        return lose !== undefined && lose !== null;
      }, 'r1');
      assert.ok(lost, 'the pane\'s canvas has a WebGL 2 context to lose');
      await typeLine(app.browser, 'r1', 'echo "lost=$((30+3))"');
      await waitFor('the answer while the context is lost', async () => ((await screenText(app.browser, 'r1')) ?? '').includes('lost=33'));
      // The widget waits a few seconds for the context to come back first.
      await waitForRows(app.browser, 'r1', 'the DOM renderer again', (d) => d.canvases === 0 && d.rows.includes('lost=33'));
      await typeLine(app.browser, 'r1', 'echo "after=$((40+2))"');
      await waitForRows(app.browser, 'r1', 'the shell answering in the rows', (d) => d.rows.includes('after=42'));
      // The other pane's context was not lost: it keeps drawing with WebGL.
      assert.deepEqual([...(await renderer(app.browser)).drawn].sort(), ['dom', 'webgl']);
      await waitForRows(app.browser, 'r2', 'the other pane still on its WebGL canvas', (d) => d.canvases > 0 && d.rows === '');
    } finally {
      const back = await renderer(app.browser, null);
      assert.deepEqual(back.drawn, ['dom', 'dom']);
    }
  });
});
