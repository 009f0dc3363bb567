// The backdrop animation on a machine without a GPU (as here: software GL),
// in the real window: turned on from the backdrop panel, its CSS animations
// are paused and stepped by the page twice a second instead of on
// every frame the engine can draw, and the frosted panes get the still
// copy of the image laid under them, since the engine draws no backdrop
// filter then.

import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage } from '../lib/page.js';
import { dismissWelcome, leaf, pane, showWorkspace, split } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

describe('the backdrop animation without a GPU', () => {
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('steps its animation a few times a second and lays the still frost under the panes', async () => {
    const { browser } = current.app;
    await showWorkspace(browser, {
      id: 'w', name: 'Two', blocks: { a: pane('a'), b: pane('b') },
      root: split('s', 'horizontal', [50, 50], [leaf('a'), leaf('b')]),
    });
    await (await browser.$('button[title="Backdrop (image / video / animation / scanlines)"]')).click();
    await (await browser.$('.zarn-backdrop-panel [role="switch"][aria-label="ANIMATION"]')).click();
    await (await browser.$('.zarn-backdrop-panel button.zarn-panel-close')).click();
    await waitFor('the frost laid under the panes', () => browser.execute(
      () => document.documentElement.classList.contains('has-drawn-frost')), { timeout: 20_000 });

    const seen = await inPage(browser, async () => {
      const layer = document.querySelector('.zarn-backdrop-anim');
      const times = new Set();
      let running = 0;
      const startedAt = performance.now();
      for (let i = 0; i < 30; i += 1) {
        for (const animation of layer.getAnimations()) {
          times.add(Math.round(animation.currentTime));
          if (animation.playState !== 'paused') running += 1;
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const frost = document.querySelector('.zarn-backdrop-frost');
      const pixels = frost.getContext('2d');
      const [left, right] = [...document.querySelectorAll('.zarn-pane')].map((p) => p.getBoundingClientRect());
      const alphaAt = (x, y) => pixels.getImageData(Math.round(x), Math.round(y), 1, 1).data[3];
      return {
        animation: layer.dataset.animation,
        running,
        times: times.size,
        seconds: (performance.now() - startedAt) / 1000,
        paneBlur: getComputedStyle(document.querySelector('.zarn-pane')).backdropFilter,
        frostSize: [frost.width, frost.height],
        window: [window.innerWidth, window.innerHeight],
        inPane: alphaAt(left.x + left.width / 2, left.y + left.height / 2),
        betweenPanes: alphaAt((left.right + right.left) / 2, left.y + left.height / 2),
        aboveThePanes: alphaAt(left.x + left.width / 2, left.y - 2),
      };
    });
    assert.ok(!seen.thrown, seen.thrown);
    const v = seen.value;
    // Two steps a second (and the one before the first look); left to the
    // engine, about one for each of the 30 looks.
    assert.ok(v.times >= 2 && v.times <= Math.ceil(v.seconds * 2) + 2, `${v.times} distinct animation times in ${v.seconds.toFixed(2)} s`);
    assert.deepEqual(
      { animation: v.animation, running: v.running, paneBlur: v.paneBlur, frostSize: v.frostSize, betweenPanes: v.betweenPanes, aboveThePanes: v.aboveThePanes },
      { animation: 'aurora', running: 0, paneBlur: 'none', frostSize: v.window, betweenPanes: 0, aboveThePanes: 0 },
    );
    assert.ok(v.inPane > 0, `the frost inside a pane has alpha ${v.inPane}`);
  });
});
