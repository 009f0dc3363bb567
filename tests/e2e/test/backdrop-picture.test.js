// The backdrop picture on a machine without a GPU (as here: software GL), in
// the real window: the shell's gradients and the backdrop image are painted
// once into one window-sized canvas, and the screen shows what the CSS
// gradients and the image element it stands in for would show, for each
// look: the default image, no image, a faint contained image, and another
// theme over a stretched one.

import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage } from '../lib/page.js';
import { screenPixels } from '../lib/pictures.js';
import { dismissWelcome, leaf, pane, showWorkspace, split, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { geometry, mainWindowOf } from '../lib/x11.js';

// The page's own layers back in place of the picture.
const CSS_LAYERS = `.zarn-backdrop-picture { display: none !important; }
  .zarn-main { background: var(--app-shell-bg) !important; }
  .zarn-backdrop-image { visibility: visible !important; }`;

const LOOKS = [
  ['the default image', 'zarnholt', {}],
  ['no image', 'zarnholt', { imageOn: false }],
  ['a faint contained image', 'zarnholt', { imageOpacity: 0.45, imageFit: 'contain' }],
  ['another theme, a stretched image', 'synthwave', { imageOpacity: 0.7, imageFit: 'fill' }],
];

const ACCENTS = { zarnholt: '94 232 255', synthwave: '0 245 255' };
// Notices come and go at the bottom of the workspace area.
const NO_NOTICES = '.zarn-toasts { display: none !important; }';

const frames = (browser) => browser.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe('the backdrop picture without a GPU', () => {
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('shows what the gradients and the image would, for each look', async () => {
    const { browser } = current.app;
    await showWorkspace(browser, {
      id: 'w', name: 'Two', blocks: { a: pane('a'), b: pane('b') },
      root: split('s', 'horizontal', [50, 50], [leaf('a'), leaf('b')]),
    });
    const origin = await geometry(await mainWindowOf(current.app.pid));
    // The workspace area: the title and status bars hold the clock and gauges.
    const area = await browser.execute(() => {
      const r = document.querySelector('.zarn-workspace-area').getBoundingClientRect();
      return { x: Math.round(r.x), y: Math.round(r.y), w: Math.round(r.width), h: Math.round(r.height) };
    });
    const hidden = await inPage(browser, (text) => {
      const style = document.createElement('style');
      style.textContent = text;
      document.head.append(style);
    }, NO_NOTICES);
    assert.ok(!hidden.thrown, hidden.thrown);
    const shot = () => screenPixels(browser, { ...area, x: origin.x + area.x, y: origin.y + area.y });
    const rows = [];
    for (const [look, theme, wallpaper] of LOOKS) {
      await withStores(browser, (s, id, settings) => {
        s.theme.getState().setTheme(id);
        s.wallpaper.getState().update({ imageOn: true, imageOpacity: 1, imageFit: 'cover', ...settings });
      }, theme, wallpaper);
      // The look is in place: the theme's accent on the page, the image as
      // asked and loaded, and the picture shown; then the effects that
      // paint it have had two frames.
      await waitFor(`the picture for ${look}`, () => browser.execute((accent, imageOn) => {
        const image = document.querySelector('.zarn-backdrop-image');
        return getComputedStyle(document.documentElement).getPropertyValue('--accent-cyan').trim() === accent
          && (image ? image.complete : !imageOn)
          && document.documentElement.classList.contains('has-backdrop-picture');
      }, ACCENTS[theme], wallpaper.imageOn ?? true), { timeout: 20_000 });
      await frames(browser);
      await frames(browser);
      const mainBackground = await browser.execute(() => getComputedStyle(document.querySelector('.zarn-main')).backgroundImage);
      const picture = await shot();
      const css = await inPage(browser, (text) => {
        const style = document.createElement('style');
        style.id = 'css-layers';
        style.textContent = text;
        document.head.append(style);
      }, CSS_LAYERS);
      assert.ok(!css.thrown, css.thrown);
      await frames(browser);
      const layers = await shot();
      await browser.execute(() => document.getElementById('css-layers').remove());
      let worst = 0;
      let sum = 0;
      for (let y = 0; y < area.h; y += 2) {
        for (let x = 0; x < area.w; x += 2) {
          const [a, b] = [picture.at(x, y), layers.at(x, y)];
          for (let c = 0; c < 3; c += 1) {
            const d = Math.abs(a[c] - b[c]);
            worst = Math.max(worst, d);
            sum += d;
          }
        }
      }
      const mean = sum / (3 * Math.ceil(area.w / 2) * Math.ceil(area.h / 2));
      rows.push({ look, mainBackground, worst, mean: Number(mean.toFixed(2)) });
    }
    for (const row of rows) {
      assert.equal(row.mainBackground, 'none', `${row.look}: the shell's gradients are still drawn under the picture`);
      assert.ok(row.worst <= 3 && row.mean <= 0.5, `${row.look}: the picture differs from the page's layers by up to ${row.worst} (mean ${row.mean}) of 255; all looks: ${JSON.stringify(rows)}`);
    }
  });
});
