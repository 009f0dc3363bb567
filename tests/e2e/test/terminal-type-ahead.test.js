// Keys typed at once after opening a terminal reach its shell whole: under a
// window manager, from a fresh home, the X server clicks the control that
// opens the terminal (or presses its Enter) and types a command in the same
// breath, before the new terminal has taken the keyboard; the command's
// whole output appears. Through the start screen's "▸ bash", the palette's
// "New workspace: bash" preset and the wizard's "Open without AI".

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { screenText } from '../lib/terminals.js';
import { click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf } from '../lib/x11.js';

const xdotool = (...args) => promisify(execFile)('xdotool', args.map(String), { env: process.env, timeout: 20_000 });

// Typed by the X server right after the opening step ("type" takes the rest
// of its call as text; a terminal takes its line feed as Return).
const COMMAND = ['type', '--delay', '12', 'echo quick-$((6*7))-done\n'];

const terminalPanes = (browser) => browser.execute(() =>
  [...document.querySelectorAll('.zarn-workspace:not([hidden]) .zarn-pane[data-kind="terminal"][data-block-id]')].map((p) => p.dataset.blockId));

// The centre of `selector` in the window's own pixels.
const centreOf = (browser, selector) => browser.execute((sel) => {
  const box = document.querySelector(sel).getBoundingClientRect();
  const scale = window.devicePixelRatio;
  return { x: Math.round((box.x + box.width / 2) * scale), y: Math.round((box.y + box.height / 2) * scale) };
}, selector);

const clickThenType = async (app, window, selector, keys = []) => {
  // The start screen comes a moment after the first frame: the user clicks
  // what is shown.
  await (await app.browser.$(selector)).waitForDisplayed({ timeout: 20_000 });
  const at = await centreOf(app.browser, selector);
  await xdotool('mousemove', '--window', window, at.x, at.y, 'click', '1', ...keys);
  await xdotool(...COMMAND);
};

const CASES = [
  {
    name: 'the start screen\'s "▸ bash"',
    open: (app, window) => clickThenType(app, window, 'button[data-quick="shell"]'),
  },
  {
    name: 'the palette\'s "New workspace: bash"',
    async open(app, window) {
      await app.browser.keys(['Control', 'k']);
      const input = await app.browser.$('.zarn-palette-search input');
      await input.waitForDisplayed({ timeout: 10_000 });
      await typeKeys(app.browser, 'New workspace: bash');
      // A click into the search field gives the window the keyboard; Return
      // picks the preset, and the command follows at once.
      await clickThenType(app, window, '.zarn-palette-search input', ['key', 'Return']);
    },
  },
  {
    name: 'the wizard\'s "Open without AI"',
    async open(app, window) {
      await click(app.browser, 'button=New workspace →');
      await click(app.browser, 'button.zarn-wizard-count[title^="1 terminals"]');
      await clickThenType(app, window, '.zarn-wizard-buttons button:nth-child(2)');
    },
  },
];

describe('typing at once into a new terminal', () => {
  let wm;
  before(async () => { wm = await startWindowManager(); });
  after(() => wm?.kill());

  for (const { name, open } of CASES) {
    describe(name, () => {
      let app;
      before(async () => {
        app = await launchApp({ env: { SHELL: '/bin/bash' } });
        await waitForTestBridge(app.browser);
        await dismissWelcome(app.browser);
      });
      after(async () => { await app?.close(); });

      it('keeps every key: the whole output appears', async () => {
        const window = await mainWindowOf(app.pid);
        await xdotool('windowactivate', '--sync', window);
        const before = await terminalPanes(app.browser);
        await open(app, window);
        const id = await waitFor('the new terminal', async () => (await terminalPanes(app.browser)).find((p) => !before.includes(p)),
          { timeout: 20_000 });
        let text = '';
        await waitFor('the command\'s output', async () => {
          text = (await screenText(app.browser, id)) ?? '';
          return /^quick-42-done$/m.test(text);
        }, { timeout: 30_000 }).catch((error) => { throw new Error(`${error.message}\nthe terminal shows:\n${text}`); });
        assert.match(text, /echo quick-\$\(\(6\*7\)\)-done/);
      });
    });
  }
});
