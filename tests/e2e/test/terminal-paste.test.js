// A two-line paste into bash waits for Enter: the pane brackets the paste
// since bash asked for it, so bash holds both lines at its prompt instead of
// running the first one as it arrives. The pane menu's "Paste" (right button
// in the body) types the clipboard's text the same way. From a fresh home,
// under a window manager, the X server clicks into the pane and presses
// Ctrl+V or the right button.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { screenText, waitForCleanPrompt } from '../lib/terminals.js';
import { click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf } from '../lib/x11.js';

const xdotool = (...args) => promisify(execFile)('xdotool', args.map(String), { env: process.env, timeout: 20_000 });

describe('pasting into bash', () => {
  let wm;
  let app;
  let id;

  before(async () => {
    wm = await startWindowManager();
    app = await launchApp({ env: { SHELL: '/bin/bash' } });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await click(app.browser, 'button[data-quick="shell"]');
    id = await waitFor('the terminal pane', () => app.browser.execute(() =>
      document.querySelector('.zarn-pane[data-kind="terminal"][data-block-id]')?.dataset.blockId ?? null), { timeout: 15_000 });
    await waitForCleanPrompt(app.browser, id);
  });

  after(async () => {
    await app?.close();
    wm?.kill();
  });

  // Another program copied `text`; where in the window the pane's body is.
  async function copiedAndBody(text) {
    const copied = await invoke(app.browser, 'clipboard_write_text', { text });
    assert.ok(copied.ok, JSON.stringify(copied));
    const window = await mainWindowOf(app.pid);
    const at = await app.browser.execute((blockId) => {
      const box = document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .xterm-screen`).getBoundingClientRect();
      return { x: Math.round((box.x + box.width / 2) * window.devicePixelRatio), y: Math.round((box.y + 20) * window.devicePixelRatio) };
    }, id);
    return { window, at };
  }

  it('holds both lines of the paste until Enter, then runs them', async () => {
    const { window, at } = await copiedAndBody('echo one-$((1+1))\necho two-$((2+1))');
    await xdotool('mousemove', '--window', window, at.x, at.y, 'click', '1', 'key', 'ctrl+v');
    // Bash reads the first line whole before the second: had it run, its
    // output would show before the second line does.
    let text = '';
    await waitFor('the pasted lines at the prompt', async () => {
      text = (await screenText(app.browser, id)) ?? '';
      return text.includes('echo two-$((2+1))');
    }, { timeout: 20_000 }).catch((error) => { throw new Error(`${error.message}\nthe terminal shows:\n${text}`); });
    assert.doesNotMatch(text, /^one-2$/m, 'the first line ran before Enter');
    await xdotool('key', 'Return');
    await waitFor('both lines to run', async () => {
      text = (await screenText(app.browser, id)) ?? '';
      return /^one-2$/m.test(text) && /^two-3$/m.test(text);
    }, { timeout: 20_000 }).catch((error) => { throw new Error(`${error.message}\nthe terminal shows:\n${text}`); });
  });

  it('the body menu\'s Paste types the clipboard\'s text', async () => {
    const { window, at } = await copiedAndBody('echo menu-$((4+5))');
    await xdotool('mousemove', '--window', window, at.x, at.y, 'click', '3');
    await click(app.browser, '.zarn-menu-item*=Paste');
    let text = '';
    await waitFor('the pasted line at the prompt', async () => {
      text = (await screenText(app.browser, id)) ?? '';
      return text.includes('echo menu-$((4+5))');
    }, { timeout: 20_000 }).catch((error) => { throw new Error(`${error.message}\nthe terminal shows:\n${text}`); });
    // The menu had the keyboard: a click gives it back to the pane.
    await xdotool('mousemove', '--window', window, at.x, at.y, 'click', '1', 'key', 'Return');
    await waitFor('the line to run', async () => {
      text = (await screenText(app.browser, id)) ?? '';
      return /^menu-9$/m.test(text);
    }, { timeout: 20_000 }).catch((error) => { throw new Error(`${error.message}\nthe terminal shows:\n${text}`); });
  });
});
