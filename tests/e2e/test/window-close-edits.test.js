// Closing the window while a code pane holds unsaved edits asks the same
// question as closing the workspace, whichever way the window is closed:
// the title bar's Close or the window manager's close (Alt+F4 under
// openbox). Keeping the edits keeps the program, its window and the edits;
// letting them go closes the window. From a fresh home, by clicks and keys.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { openQuickPane } from '../lib/panes.js';
import { isRunning, stopProcess, waitForExit } from '../lib/processes.js';
import { answerQuestion, click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf } from '../lib/x11.js';

const run = promisify(execFile);
const QUESTION = 'Unsaved changes in notes.txt will be lost. Close anyway?';
const TEXT = 'first line\n';

describe('closing the window with unsaved code edits', () => {
  const home = makeHomeFolder();
  const file = join(home, 'project', 'notes.txt');
  let wm;
  let app;
  let windowId;

  // The question the close raised, answered; with no question this fails.
  const answer = (accept) => answerQuestion(app.browser, accept);

  async function stillThere() {
    assert.ok(isRunning(app.pid), 'the program ended');
    assert.equal(String(await mainWindowOf(app.pid, 5_000)), windowId, 'the window went');
    assert.match(await app.browser.$('.zarn-code-status').getText(), /● UNSAVED/);
    assert.match(await app.browser.$(`.zarn-code-editor[data-path="${file}"] .view-lines`).getText(), /edited/);
    assert.equal(readFileSync(file, 'utf8'), TEXT);
  }

  before(async () => {
    mkdirSync(join(home, 'project'), { recursive: true });
    writeFileSync(file, TEXT);
    wm = await startWindowManager();
    app = await launchApp({ home });
    const { browser } = app;
    await waitForTestBridge(browser);
    await dismissWelcome(browser);
    await openQuickPane(browser, 'code');
    await click(browser, '.zarn-tree-row[data-path$="/project"]');
    await click(browser, '.zarn-tree-row[data-path$="/notes.txt"]');
    await click(browser, `.zarn-code-editor[data-path="${file}"] .view-lines`);
    await browser.keys(['Control', 'End']);
    await browser.keys('edited');
    await waitFor('the file to be marked unsaved', async () => /● UNSAVED/.test(await browser.$('.zarn-code-status').getText()));
    windowId = String(await mainWindowOf(app.pid));
  });

  after(async () => {
    await app?.close();
    if (wm) await stopProcess(wm.pid, 'openbox');
    rmSync(home, { recursive: true, force: true });
  });

  it('the title bar\'s Close asks, and keeping the edits keeps the window', async () => {
    await click(app.browser, '.zarn-winbtn-close');
    assert.equal(await answer(false), QUESTION);
    await stillThere();
  });

  it('Alt+F4 asks, and keeping the edits keeps the window', async () => {
    await run('xdotool', ['windowactivate', '--sync', windowId], { timeout: 10_000 });
    await run('xdotool', ['key', 'alt+F4'], { timeout: 10_000 });
    assert.equal(await answer(false), QUESTION);
    await stillThere();
  });

  it('Alt+F4 asks again, and letting the edits go closes the program', async () => {
    await run('xdotool', ['windowactivate', '--sync', windowId], { timeout: 10_000 });
    await run('xdotool', ['key', 'alt+F4'], { timeout: 10_000 });
    assert.equal(await answer(true), QUESTION);
    await waitForExit(app.pid, 'the program after the edits were let go', 15_000);
    assert.equal(readFileSync(file, 'utf8'), TEXT);
  });
});
