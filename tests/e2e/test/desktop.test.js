// Desktop mode in the real window under a window manager, from a fresh home
// by clicks, pointer drags and keys: "✦ DESKTOP" turns the window into a
// full-screen desktop showing the active workspace in a window; a window
// closed comes back from the dock; a title-bar drag moves it by the dragged
// amount and a drag to the left edge snaps it to the left half; "⤡" leaves,
// the window is no longer full screen and the tiled panes are as they were.
// "◈ VR" draws the star map with a body per terminal, warps into one,
// Escape in the warp goes back to the map, and Escape on the map leaves VR
// mode.

import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { savePicture, screenPixels } from '../lib/pictures.js';
import { stopProcess } from '../lib/processes.js';
import { activeWorkspace, click, dismissWelcome, path, pointer, pointOf, shapeOf, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf, property } from '../lib/x11.js';

const ENTER = '\uE007';
const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);
const fullscreen = async (windowId) => /_NET_WM_STATE_FULLSCREEN/.test((await property(windowId, '_NET_WM_STATE')) ?? '');

// The window's box relative to the desktop, in CSS pixels.
const windowBox = (browser, id) => browser.execute((wid) => {
  const el = document.querySelector(`.zarn-desk-window[data-window-id="${wid}"]`);
  const stage = document.querySelector('.zarn-desktop');
  if (!el || !stage) return null;
  const a = el.getBoundingClientRect();
  const s = stage.getBoundingClientRect();
  return { x: Math.round(a.left - s.left), y: Math.round(a.top - s.top), w: Math.round(a.width), h: Math.round(a.height) };
}, id);

// The stage's dim and vignette as CSS layers: an opacity over the desktop's
// ground colour and a radial gradient, the look the drawn ones must keep.
const CSS_LAYERS = `(() => {
  const style = document.createElement('style');
  style.id = 'css-layers';
  style.textContent = '.zarn-desk-vignette-picture { display: none } .zarn-desk-dim { background: #05090c !important; opacity: var(--desk-dim) }';
  document.head.append(style);
  const vignette = document.createElement('div');
  vignette.id = 'css-vignette';
  vignette.className = 'zarn-desk-layer';
  vignette.style.cssText = 'pointer-events: none; background: radial-gradient(ellipse at center, transparent 55%, rgb(0 0 0 / 0.55) 100%)';
  document.querySelector('.zarn-desk-vignette-picture').before(vignette);
})()`;
const DRAWN_LAYERS = `(() => { document.getElementById('css-layers').remove(); document.getElementById('css-vignette').remove(); })()`;

// The largest difference of any channel between two captures of one area.
function largestDifference(a, b) {
  let most = 0;
  for (let y = 0; y < a.height; y += 1) {
    for (let x = 0; x < a.width; x += 1) {
      const p = a.at(x, y);
      const q = b.at(x, y);
      for (let i = 0; i < 3; i += 1) most = Math.max(most, Math.abs(p[i] - q[i]));
    }
  }
  return most;
}

// Presses on the window's title, moves in steps to `to` (window pixels) and lets go.
async function dragTitle(browser, windowId, id, to) {
  const from = await pointOf(browser, `.zarn-desk-window[data-window-id="${id}"] .zarn-desk-count`);
  const target = typeof to === 'function' ? to(from) : to;
  await pointer(windowId, [['move', from], ['down'], ...path(from, target, 10), ['up']]);
  return { from, to: target };
}

describe('desktop mode', () => {
  let wm;
  before(async () => { wm = await startWindowManager(); });
  after(async () => { if (wm) await stopProcess(wm.pid, 'openbox'); });
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('enters from the title bar, opens a window from the dock, drags and snaps it, and leaves with the panes intact', async () => {
    const { app } = current;
    const { browser } = app;
    const windowId = await mainWindowOf(app.pid);

    // Two panes in the cockpit: a shell with a line of output, and a task queue.
    await click(browser, 'button[data-quick="shell"]');
    const term = await waitFor('the terminal session', async () => {
      const block = Object.values((await activeWorkspace(browser)).blocks)[0];
      return block?.ptyId && block.cwd ? block : null;
    }, { timeout: 20_000 });
    await waitFor('a prompt', async () => /[$#%>]\s*$/.test(((await screenText(browser, term.id)) ?? '').trimEnd()), { timeout: 20_000 });
    await browser.$(`.zarn-pane[data-block-id="${term.id}"] .xterm-screen`).click();
    await typeKeys(browser, 'echo desk-$((6*7))');
    await browser.keys(ENTER);
    await waitFor('the echo', async () => /desk-42/.test((await screenText(browser, term.id)) ?? ''), { timeout: 15_000 });
    await click(browser, '.zarn-palette-button');
    await browser.$('input[placeholder="Search commands & panes…"]').waitForDisplayed({ timeout: 10_000 });
    await typeKeys(browser, 'task queue');
    await browser.keys(ENTER);
    const before = await waitFor('two panes', async () => {
      const ws = await activeWorkspace(browser);
      return Object.keys(ws.blocks).length === 2 ? ws : null;
    });
    assert.equal(await fullscreen(windowId), false);

    await click(browser, 'button[title="Desktop mode — full-screen workspace desktop"]');
    await browser.$('.zarn-desktop').waitForDisplayed({ timeout: 10_000 });
    await waitFor('the window to go full screen', () => fullscreen(windowId));
    assert.equal(await browser.$('.zarn-statusbar').isExisting(), false);
    const win = `.zarn-desk-window[data-window-id="${before.id}"]`;
    await browser.$(`${win} .zarn-pane[data-block-id="${term.id}"]`).waitForDisplayed({ timeout: 10_000 });
    assert.equal(await browser.$(`${win} .zarn-desk-count`).getText(), '2 panes');
    await savePicture(app, 'desktop-mode.png');

    // Closed, it comes back from the dock at the first window's place.
    await click(browser, `${win} button[title="Close"]`);
    await browser.$(win).waitForExist({ timeout: 10_000, reverse: true });
    assert.equal((await activeWorkspace(browser)).id, before.id, 'a workspace with panes stays when its window closes');
    await click(browser, `.zarn-dock .zarn-dock-item[data-workspace-id="${before.id}"]`);
    await browser.$(win).waitForDisplayed({ timeout: 10_000 });
    assert.deepEqual(await windowBox(browser, before.id), { x: 220, y: 84, w: 760, h: 470 });

    // A drag moves it by the amount dragged.
    const moved = await dragTitle(browser, windowId, before.id, (from) => ({ x: from.x + 120, y: from.y + 60 }));
    const scale = await browser.execute(() => window.devicePixelRatio);
    const after = await waitFor('the window to move', async () => {
      const box = await windowBox(browser, before.id);
      return box && box.x !== 220 ? box : null;
    });
    assert.deepEqual(after, {
      x: 220 + Math.round((moved.to.x - moved.from.x) / scale), y: 84 + Math.round((moved.to.y - moved.from.y) / scale), w: 760, h: 470,
    });

    // A drag to the left edge (middle height) snaps it to the left half.
    const stage = await browser.execute(() => ({ width: window.innerWidth, height: window.innerHeight }));
    await dragTitle(browser, windowId, before.id, () => ({ x: Math.round(6 * scale), y: Math.round(stage.height * 0.4 * scale) }));
    const half = (stage.width - 42) / 2;
    const usable = stage.height - 34 - 28 - 80;
    await waitFor('the window to snap to the left half', async () => {
      const box = await windowBox(browser, before.id);
      return box && box.x === 14 && box.y === 48 && box.w === Math.round(half) && box.h === Math.round(usable);
    });
    assert.equal(await browser.$('.zarn-desk-snap').isExisting(), false, 'the preview goes with the release');

    // "⤡" leaves: no longer full screen, and the tiled panes are as they were.
    await click(browser, '.zarn-dock button[title="Back to cockpit"]');
    await browser.$('.zarn-desktop').waitForExist({ timeout: 10_000, reverse: true });
    await waitFor('the window to leave full screen', async () => !(await fullscreen(windowId)));
    const back = await activeWorkspace(browser);
    assert.deepEqual(shapeOf(back.root), shapeOf(before.root));
    assert.equal(back.blocks[term.id].ptyId, term.ptyId);
    await browser.$(`.zarn-workspace-area .zarn-pane[data-block-id="${term.id}"]`).waitForDisplayed({ timeout: 10_000 });
    await waitFor('the terminal to show its earlier output', async () => /desk-42/.test((await screenText(browser, term.id)) ?? ''),
      { timeout: 15_000 });
    await browser.$('.zarn-statusbar').waitForDisplayed({ timeout: 10_000 });
  });

  it('draws the dim and the vignette of the stage as the CSS layers they replace, at each dim', async () => {
    const { app } = current;
    const { browser } = app;
    await click(browser, 'button[title="Desktop mode — full-screen workspace desktop"]');
    await browser.$('.zarn-desktop').waitForDisplayed({ timeout: 10_000 });
    const windowId = await mainWindowOf(app.pid);
    await waitFor('the window to go full screen', () => fullscreen(windowId));
    for (const win of await browser.$$('.zarn-desk-window button[title="Close"]')) await win.click();
    await browser.$('.zarn-desk-window').waitForExist({ timeout: 10_000, reverse: true });
    // The stage right of the icon columns, between the menu bar and the dock's hint.
    const area = await browser.execute(() => ({ x: 140, y: 40, w: window.innerWidth - 140, h: window.innerHeight - 180 }));
    await waitFor('the vignette to be drawn at the stage size', () => browser.execute((w) =>
      document.querySelector('.zarn-desk-vignette-picture')?.width === w, area.x + area.w));
    const pictures = async () => {
      await browser.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      return screenPixels(browser, area);
    };
    for (const dim of [22, 60]) {
      if (dim !== 22) {
        await click(browser, '.zarn-dock button[title="Settings"]');
        await browser.$('input[aria-label="Wallpaper dim"]').waitForDisplayed({ timeout: 10_000 });
        await browser.execute((value) => {
          const input = document.querySelector('input[aria-label="Wallpaper dim"]');
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, String(value));
          input.dispatchEvent(new Event('input', { bubbles: true }));
        }, dim);
        await browser.$('.zarn-desk-value').waitUntil(async function () { return (await this.getText()) === `${dim}%`; });
        await click(browser, '.zarn-dock button[title="Settings"]');
        await browser.$('.zarn-desk-popover').waitForExist({ timeout: 10_000, reverse: true });
      }
      const drawn = await pictures();
      await browser.execute(CSS_LAYERS);
      const css = await pictures();
      await browser.execute(DRAWN_LAYERS);
      assert.ok(largestDifference(drawn, css) <= 2, `at ${dim}% dim the drawn layers differ from the CSS ones by ${largestDifference(drawn, css)}`);
    }
  });

  it('draws the VR star map from the title bar, warps into a pane and back, and Escape leaves', async () => {
    const { app } = current;
    const { browser } = app;
    await click(browser, 'button[data-quick="shell"]');
    const term = await waitFor('the terminal session', async () => {
      const block = Object.values((await activeWorkspace(browser)).blocks)[0];
      return block?.ptyId ? block : null;
    }, { timeout: 20_000 });

    await click(browser, 'button[title^="VR mode (Preview)"]');
    await browser.$('.zarn-vr-canvas').waitForDisplayed({ timeout: 10_000 });
    assert.equal(await browser.$('.zarn-workspace-area').isDisplayed(), false);
    assert.equal(await browser.$('.zarn-statusbar').isExisting(), false);
    const frames = () => browser.execute(() => Number(document.querySelector('.zarn-vr-canvas')?.dataset.frames ?? 0));
    const first = await waitFor('the map to draw', async () => ((await frames()) > 0 ? frames() : null));
    await waitFor('the map to keep drawing', async () => (await frames()) > first + 5);
    // Without a headset the status panel opens by itself; Escape collapses it first.
    await browser.$('.zarn-vr-status').waitForDisplayed({ timeout: 10_000 });
    assert.match(await browser.$('.zarn-vr-status').getText(), /No VR runtime detected/);
    await savePicture(app, 'vr-preview.png');
    await browser.$('.zarn-vr-footer').click();
    await browser.keys('\uE00C');
    await browser.$('.zarn-vr-status').waitForExist({ timeout: 10_000, reverse: true });
    const label = `.zarn-vr-label[data-block-id="${term.id}"]`;
    await browser.$(label).waitForDisplayed({ timeout: 10_000 });
    assert.equal(await browser.$('.zarn-vr-footer').getText(), '[ ] cycle · 1-9 jump · w awaiting · esc exit');

    await click(browser, label);
    await browser.$(`.zarn-vr-warped .zarn-pane[data-block-id="${term.id}"]`).waitForDisplayed({ timeout: 10_000 });
    assert.equal(await browser.$('.zarn-vr-canvas').isExisting(), false, 'no map is drawn behind the warped pane');
    // The warp gives the pane's terminal the keyboard; Escape still goes back to the orbit.
    await waitFor('the warped terminal to have the focus', () => browser.execute((id) =>
      document.activeElement?.closest('.zarn-pane')?.getAttribute('data-block-id') === id, term.id), { timeout: 10_000 });
    await browser.keys('\uE00C');
    await browser.$('.zarn-vr-canvas').waitForDisplayed({ timeout: 10_000 });
    await click(browser, label);
    await browser.$(`.zarn-vr-warped .zarn-pane[data-block-id="${term.id}"]`).waitForDisplayed({ timeout: 10_000 });
    await click(browser, 'button[title^="Return to the star-map"]');
    await browser.$('.zarn-vr-canvas').waitForDisplayed({ timeout: 10_000 });

    await browser.$('.zarn-vr-footer').click();
    await browser.keys('\uE00C');
    await browser.$('.zarn-vr').waitForExist({ timeout: 10_000, reverse: true });
    await browser.$(`.zarn-workspace-area .zarn-pane[data-block-id="${term.id}"]`).waitForDisplayed({ timeout: 10_000 });
    assert.equal((await activeWorkspace(browser)).blocks[term.id].ptyId, term.ptyId);
  });
});
