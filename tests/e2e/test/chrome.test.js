// The interface's own title bar under a real window manager (openbox on the
// test display): Minimize iconifies the window, Maximize fills the screen and
// turns into Restore, whose press gives the old size back (and the button
// reads Maximize again), and Close ends the program. Ctrl+= zooms the whole
// page.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { stopProcess, waitForExit } from '../lib/processes.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { geometry, mainWindowOf, property } from '../lib/x11.js';

async function windowState(windowId) {
  const wmState = (await property(windowId, 'WM_STATE')) ?? '';
  const netState = (await property(windowId, '_NET_WM_STATE')) ?? '';
  return {
    iconic: /window state: Iconic/.test(wmState),
    maximized: /_NET_WM_STATE_MAXIMIZED_VERT/.test(netState) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(netState),
  };
}

const buttonTitled = (browser, title) => browser.$(`.zarn-window-buttons button[title="${title}"]`);

// The middle window button's title once it reads `expected`, or what it
// still reads after a while.
async function buttonTitleAfter(browser, expected) {
  const read = () => browser.execute(() => document.querySelectorAll('.zarn-window-buttons button')[1]?.title);
  return waitFor(`the button to read "${expected}"`, async () => ((await read()) === expected ? expected : undefined), { timeout: 15_000 })
    .catch(read);
}

// A real pointer click from the X server at the button's centre. (A WebDriver
// click waits for the page to settle, which an iconified window never does.)
async function clickButton(browser, windowId, title) {
  const button = await buttonTitled(browser, title);
  await button.waitForExist({ timeout: 10_000 });
  const at = await browser.execute((t) => {
    const box = document.querySelector(`.zarn-window-buttons button[title="${t}"]`).getBoundingClientRect();
    const scale = window.devicePixelRatio;
    return { x: Math.round((box.x + box.width / 2) * scale), y: Math.round((box.y + box.height / 2) * scale) };
  }, title);
  await promisify(execFile)('xdotool', ['mousemove', '--window', String(windowId), String(at.x), String(at.y), 'click', '1'],
    { timeout: 10_000 });
}

// A fresh home opens with the welcome dialog over everything; a user dismisses it first.
async function dismissWelcome(browser) {
  const start = await browser.$('.zarn-welcome button.zarn-primary');
  await start.waitForClickable({ timeout: 20_000 });
  await start.click();
  await start.waitForExist({ timeout: 10_000, reverse: true });
}

describe('title bar and zoom', () => {
  let wm;
  before(async () => { wm = await startWindowManager(); });
  after(async () => { if (wm) await stopProcess(wm.pid, 'openbox'); });
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('minimizes the window', async () => {
    const { app } = current;
    const windowId = await mainWindowOf(app.pid);
    await clickButton(app.browser, windowId, 'Minimize');
    const state = await waitFor('the window to be iconic', async () => {
      const s = await windowState(windowId);
      return s.iconic ? s : undefined;
    });
    assertRows([['window state after Minimize', state, { iconic: true, maximized: false }]]);
  });

  it('maximizes, and the same button restores the earlier size', async () => {
    const { app } = current;
    const windowId = await mainWindowOf(app.pid);
    const before = await geometry(windowId);
    await clickButton(app.browser, windowId, 'Maximize');
    await waitFor('the window to be maximized', async () => (await windowState(windowId)).maximized);
    const maximizedSize = await geometry(windowId);
    // The button follows the window's state: "Restore" while maximized.
    const maximizedTitle = await buttonTitleAfter(app.browser, 'Restore');
    await clickButton(app.browser, windowId, maximizedTitle);
    await waitFor('the window to be restored', async () => !(await windowState(windowId)).maximized);
    const restored = await waitFor('the earlier size', async () => {
      const size = await geometry(windowId);
      return size.width === before.width && size.height === before.height ? { width: size.width, height: size.height } : undefined;
    });
    assertRows([
      ['maximized is larger', maximizedSize.width > before.width && maximizedSize.height > before.height, true],
      ['button title while maximized', maximizedTitle, 'Restore'],
      ['restored size', restored, { width: before.width, height: before.height }],
      ['button title once restored', await buttonTitleAfter(app.browser, 'Maximize'), 'Maximize'],
    ]);
  });

  it('closes the program', async () => {
    const { app } = current;
    await clickButton(app.browser, await mainWindowOf(app.pid), 'Close');
    await waitForExit(app.pid, 'the program after Close', 10_000);
  });

  it('zooms the page with Ctrl+=', async () => {
    const { app } = current;
    const cssWidth = () => app.browser.execute(() => window.innerWidth);
    const before = await cssWidth();
    await app.browser.keys(['Control', '=']);
    // Page zoom makes every CSS pixel larger, so fewer fit across the window.
    const after = await waitFor('the page to zoom in', async () => {
      const width = await cssWidth();
      return width < before ? width : undefined;
    });
    const stored = await app.browser.execute(() => localStorage.getItem('zarn-zoom'));
    assertRows([
      ['page scale', Math.round((before / after) * 10) / 10, 1.1],
      ['stored zoom', JSON.parse(stored ?? 'null')?.state?.zoom, 1.1],
    ]);
  });
});
