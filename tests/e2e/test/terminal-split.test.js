// A terminal pane keeps drawing its text when the pane is split and shrinks
// in the real window: made from a fresh home by clicks, it prints rows of
// '#', is split twice to three panes side by side, and the screen's own
// pixels over its widget still show the rows, whether or not the program in
// it prints anything on the resize. Pictures are kept in
// $ZARN_E2E_ARTIFACTS.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { decodePng, savePicture } from '../lib/pictures.js';
import { atPrompt, screenText, waitForCleanPrompt } from '../lib/terminals.js';
import { click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';

const run = promisify(execFile);
const ENTER = '\uE007';
const ROWS = 12;

const paneIds = (browser) => browser.execute(() =>
  [...document.querySelectorAll('.zarn-pane[data-kind="terminal"][data-block-id]')].map((p) => p.dataset.blockId));

async function splitWithShell(browser, id) {
  const before = await paneIds(browser);
  await click(browser, `.zarn-pane[data-block-id="${id}"] button[title="Split right"]`);
  await click(browser, '[aria-label="LOCAL"] button', '.zarn-launcher');
  return waitFor('the new terminal pane', async () => (await paneIds(browser)).find((p) => !before.includes(p)), { timeout: 15_000 });
}

// Bright pixels (the text; the background is dark) over the pane's widget,
// as the screen shows them.
async function inkOf(app, id) {
  const rect = await app.browser.execute((blockId) => {
    const r = document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .xterm-screen`)?.getBoundingClientRect();
    return r ? { x: r.left, y: r.top, width: r.width, height: r.height, scale: window.devicePixelRatio } : null;
  }, id);
  assert.ok(rect && rect.width > 0 && rect.height > 0, 'the pane has a widget on screen');
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', String(await mainWindowOf(app.pid))], { timeout: 10_000 });
  const origin = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')));
  const [x, y] = [Number(origin.X) + Math.round(rect.x * rect.scale), Number(origin.Y) + Math.round(rect.y * rect.scale)];
  const [w, h] = [Math.floor(rect.width * rect.scale), Math.floor(rect.height * rect.scale)];
  const answer = await invoke(app.browser, 'screenshot_region', { x, y, w, h });
  assert.ok(answer.ok, JSON.stringify(answer));
  const image = decodePng(readFileSync(answer.value.path));
  await invoke(app.browser, 'capture_discard', { path: answer.value.path });
  let ink = 0;
  for (let py = 0; py < image.height; py += 1) {
    for (let px = 0; px < image.width; px += 1) if (Math.max(...image.at(px, py)) > 150) ink += 1;
  }
  return ink;
}

// The shell redraws its prompt when the pane shrinks; `cat` in the
// foreground prints nothing, so the widget must redraw on its own.
const CASES = [
  { name: 'a shell at its prompt', command: `yes '${'#'.repeat(32)}' | head -n ${ROWS}`, settled: atPrompt },
  { name: 'a program that prints nothing on a resize', command: `yes '${'#'.repeat(32)}' | head -n ${ROWS}; cat`, settled: (text) => (text ?? '').trimEnd().endsWith(`\n${'#'.repeat(32)}`) },
];

describe('terminal pane split', () => {
  for (const { name, command, settled } of CASES) {
    describe(name, () => {
      let app;

      before(async () => {
        app = await launchApp();
        await waitForTestBridge(app.browser);
        await dismissWelcome(app.browser);
      });

      after(async () => {
        await app?.close();
      });

      it('still draws its text after a split to three panes side by side', async () => {
        const { browser } = app;
        await click(browser, 'button[data-quick="shell"]');
        const left = await waitFor('the terminal pane', async () => (await paneIds(browser))[0], { timeout: 15_000 });
        await waitForCleanPrompt(browser, left);

        await browser.$(`.zarn-pane[data-block-id="${left}"] .xterm-screen`).click();
        for (const key of command) await browser.keys(key);
        await browser.keys(ENTER);
        const rows = (text) => (text ?? '').split('\n').filter((line) => line === '#'.repeat(32)).length;
        let shown = '';
        await waitFor('the rows', async () => {
          shown = await screenText(browser, left);
          return rows(shown) === ROWS && settled(shown);
        }, { timeout: 15_000 }).catch((error) => {
          throw new Error(`${error.message}\nthe terminal shows:\n${shown}`);
        });
        let whole = 0;
        await waitFor('the rows on screen', async () => (whole = await inkOf(app, left)) > 0, { timeout: 10_000 });

        const cols = () => browser.execute((blockId) => {
          const screen = document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .xterm-screen`);
          return screen ? Math.round(screen.getBoundingClientRect().width) : 0;
        }, left);
        const wide = await cols();
        const middle = await splitWithShell(browser, left);
        await waitForCleanPrompt(browser, middle);
        await splitWithShell(browser, left);
        await waitFor('the left pane to shrink to a third', async () => (await cols()) < wide / 2, { timeout: 15_000 });
        assert.equal(rows(await screenText(browser, left)), ROWS, 'the rows are still in the widget');

        let ink = 0;
        const picture = command.endsWith('cat') ? 'terminal-split-quiet' : 'terminal-split';
        await waitFor('the left pane to draw its rows again', async () => (ink = await inkOf(app, left)) > whole / 2, { timeout: 10_000 })
          .catch(async (error) => {
            await savePicture(app, `${picture}-blank.png`);
            throw new Error(`${error.message}: ${ink} bright pixels, ${whole} before the splits`);
          });
        await savePicture(app, `${picture}.png`);
      });
    });
  }
});
