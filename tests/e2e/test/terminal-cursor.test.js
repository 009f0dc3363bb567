// A focused terminal's cursor in a window that has the desktop's focus (a
// window manager gives it, as a user's click does): it blinks, on the page's
// timer through the widget's own classes, with no CSS animation running,
// since a running animation keeps the engine's display link, and so the
// program, waking at the display's rate while nothing else changes.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { waitForCleanPrompt } from '../lib/terminals.js';
import { dismissWelcome, leaf, showWorkspace, terminal } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { geometry, mainWindowOf } from '../lib/x11.js';

const ID = 't1';
const xdotool = (...args) => promisify(execFile)('xdotool', args.map(String), { env: process.env, timeout: 10_000 });

describe('terminal cursor', () => {
  let app;
  let wm;

  before(async () => {
    wm = await startWindowManager();
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await showWorkspace(app.browser, { id: 'w1', name: 'cursor', root: leaf(ID), blocks: { [ID]: terminal(ID) } });
    await waitForCleanPrompt(app.browser, ID);
  });

  after(async () => {
    await app?.close();
    wm?.kill();
  });

  it('blinks while focused, with no animation running', async () => {
    // A click into the pane through the display, which gives the window the focus.
    const window = await mainWindowOf(app.pid);
    const { width, height } = await geometry(window);
    await xdotool('mousemove', '--window', window, Math.round(width / 2), Math.round(height / 2));
    await xdotool('click', '1');
    const seen = new Set();
    let last = null;
    await waitFor('the cursor to show and hide', async () => {
      last = await app.browser.execute((id) => {
        const cursor = document.querySelector(`.zarn-pane[data-block-id="${id}"] .xterm-rows.xterm-focus .xterm-cursor.xterm-cursor-blink`);
        return cursor && { shadow: getComputedStyle(cursor).boxShadow, animations: cursor.getAnimations().length };
      }, ID);
      if (last) {
        assert.equal(last.animations, 0, 'the widget\'s own blink animation runs');
        seen.add(last.shadow === 'none' ? 'hidden' : 'shown');
      }
      return seen.size === 2;
    }, { timeout: 10_000, interval: 100 }).catch(async (error) => {
      const focused = await app.browser.execute(() => document.hasFocus());
      throw new Error(`${error.message}; last seen: ${JSON.stringify(last)}, looks: ${[...seen]}, window focused: ${focused}`);
    });
  });
});
