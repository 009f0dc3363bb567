// The debugger pane with the real lldb-dap, from a fresh home: the program's
// path is typed, its source opened through the file chooser, a breakpoint
// set with a click in the glyph margin; the launch stops there, shows the
// stack and a variable's value, stops there again with the next values,
// steps over a line, and continues to the end, after which neither the
// program nor the adapter is left running; a stop while the adapter starts
// leaves none running either.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { chooseInFileDialog, openQuickPane, splitPaneTo } from '../lib/panes.js';
import { savePicture } from '../lib/pictures.js';
import { descendantsOf } from '../lib/processes.js';
import { dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf } from '../lib/x11.js';

const here = dirname(fileURLToPath(import.meta.url));
const debuggeeSource = join(here, '../../debugger/debuggee.c');

// The names the program looks for on PATH.
function hasLldbDap() {
  try {
    execFileSync('sh', ['-c', 'command -v lldb-dap || command -v lldb-dap-19'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// scripts/install-deps serves Debian 12 and installs lldb-19 there: on such
// a machine a missing adapter is a broken set-up, not a reason to skip.
const installDepsServesThis = () => {
  try {
    return readFileSync('/etc/debian_version', 'utf8').startsWith('12');
  } catch {
    return false;
  }
};

const skip = hasLldbDap() || installDepsServesThis() ? false : 'lldb-dap is not installed and scripts/install-deps does not serve this system';

describe('debugger pane', { skip }, () => {
  const home = makeHomeFolder();
  const work = join(home, 'work');
  const source = join(work, 'debuggee.c');
  const program = join(work, 'debuggee');
  const line = readFileSync(debuggeeSource, 'utf8').split('\n').findIndex((l) => l.includes('/* breakpoint */')) + 1;
  let app;
  let wm;

  const pane = () => app.browser.$('.zarn-debug-pane');
  const status = async () => (await pane()).getAttribute('data-status');
  const waitStatus = (value, timeout = 30_000) => waitFor(`the debugger to be ${value}`, async () => (await status()) === value, { timeout });
  const consoleText = async () => (await app.browser.$('.zarn-debug-console-body')).getText();
  // The line the amber arrow is on, from Monaco's own line numbers.
  const arrowLine = () => app.browser.execute(() => {
    const arrow = document.querySelector('.zarn-debug-source .zarn-debug-arrow');
    if (!arrow) return null;
    const top = arrow.getBoundingClientRect().top;
    const numbers = [...document.querySelectorAll('.zarn-debug-source .line-numbers')];
    const same = numbers.find((n) => Math.abs(n.getBoundingClientRect().top - top) < 3);
    return same ? Number(same.textContent) : null;
  });

  before(async () => {
    assert.ok(hasLldbDap(), 'neither lldb-dap nor lldb-dap-19 is on PATH; scripts/install-deps installs them with lldb-19');
    mkdirSync(work, { recursive: true });
    copyFileSync(debuggeeSource, source);
    execFileSync('gcc', ['-g', '-O0', '-o', program, source]);
    // The file chooser gets the keyboard the way a desktop gives it.
    wm = await startWindowManager();
    app = await launchApp({ home });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await openQuickPane(app.browser, 'tasks');
    await splitPaneTo(app.browser, 'Native debugger');
  });

  after(async () => {
    await app?.close();
    wm?.kill();
    rmSync(home, { recursive: true, force: true });
  });

  it('stops at a margin breakpoint, shows a variable, steps, and runs to the end with nothing left running', async () => {
    const { browser } = app;
    const adapter = await browser.$('.zarn-debug-adapter');
    await adapter.waitForExist({ timeout: 60_000 });
    assert.match(await adapter.getText(), /^adapter: lldb-dap · PATH$/);

    await (await browser.$('.zarn-debug-program')).setValue(program);
    const mainWindow = await mainWindowOf(app.pid);
    await (await browser.$('button=＋ source')).click();
    await chooseInFileDialog(app.pid, source, mainWindow);
    const margin = await browser.$('.zarn-debug-source .glyph-margin');
    await margin.waitForExist({ timeout: 30_000 });

    // A click in the glyph margin beside the marked line.
    const at = await browser.execute((wanted) => {
      const number = [...document.querySelectorAll('.zarn-debug-source .line-numbers')].find((n) => n.textContent === String(wanted));
      const glyphs = document.querySelector('.zarn-debug-source .glyph-margin').getBoundingClientRect();
      const row = number.getBoundingClientRect();
      return { x: Math.round(glyphs.left + glyphs.width / 2), y: Math.round(row.top + row.height / 2) };
    }, line);
    await browser.action('pointer').move({ x: at.x, y: at.y, origin: 'viewport' }).down().up().perform();
    await (await browser.$('.zarn-debug-source .zarn-bp-glyph')).waitForExist({ timeout: 10_000 });

    await (await browser.$('button=▶ Debug')).click();
    await waitStatus('stopped', 60_000);
    await waitFor('the arrow on the breakpoint line', async () => (await arrowLine()) === line, { timeout: 15_000 });
    const frames = await (await browser.$('.zarn-debug-frames')).getText();
    assert.match(frames, /add[\s\S]*debuggee\.c:\d+[\s\S]*main/);
    // The value's own text: WebDriver's visible-text rule drops the text of
    // a box with overflow hidden that is as narrow as one digit, which the
    // screen shows all the same.
    const value = async (name) => (await browser.$(`.zarn-debug-var[data-name="${name}"] .zarn-debug-var-value`)).getProperty('textContent');
    await waitFor('the argument b to show its value', async () => (await value('b')) === '0', { timeout: 15_000 });
    assert.match(await consoleText(), /Launching debuggee via lldb-dap…[\s\S]*Stopped: breakpoint/);

    await savePicture(app, 'debugger-stopped.png');

    // On to the second call, add(0, 1): the same line with new values.
    await (await browser.$('button[title="Continue (F5)"]')).click();
    await waitFor('the second stop with b = 1', async () => (await status()) === 'stopped' && (await value('b')) === '1'
      && (await arrowLine()) === line, { timeout: 30_000 });

    // Step over the sum: the arrow moves on and sum holds a + b.
    await (await browser.$('button[title="Step over (F10)"]')).click();
    await waitFor('the step to reach the next line', async () => (await status()) === 'stopped' && (await arrowLine()) === line + 1,
      { timeout: 30_000 });
    await waitFor('sum to show its value', async () => (await value('sum')) === '1', { timeout: 15_000 });

    // Drop the breakpoint (a second click) and run to the end.
    await browser.action('pointer').move({ x: at.x, y: at.y, origin: 'viewport' }).down().up().perform();
    await waitFor('the breakpoint to go', async () => !(await (await browser.$('.zarn-debug-source .zarn-bp-glyph')).isExisting()));
    await (await browser.$('button[title="Continue (F5)"]')).click();
    await waitStatus('terminated');
    await waitFor('the program\'s output and its end in the console',
      async () => /total 3[\s\S]*Debuggee terminated\./.test(await consoleText()), { timeout: 15_000 });
    await waitFor('the adapter and the program to be gone', () => descendantsOf(app.pid)
      .every((p) => !/lldb|debuggee/.test(p.comm)), { timeout: 15_000 });
    assert.equal(await (await browser.$('button=▶ Debug')).isExisting(), true);
  });

  it('a double-click on ▶ Debug stops the session it starts and leaves no adapter running', async () => {
    const { browser } = app;
    // The second click lands on "■ Stop", which replaces the button at once,
    // while the adapter is still being started.
    await (await browser.$('button=▶ Debug')).doubleClick();
    await waitStatus('idle');
    await waitFor('no adapter left running', () => descendantsOf(app.pid).every((p) => !/lldb|debuggee/.test(p.comm)),
      { timeout: 15_000 });
    // And it stays gone: a start that outlived its stop would come back here.
    await new Promise((r) => setTimeout(r, 3000));
    assert.deepEqual(descendantsOf(app.pid).filter((p) => /lldb|debuggee/.test(p.comm)).map((p) => p.comm), []);
    assert.equal(await (await browser.$('button=▶ Debug')).isExisting(), true);
  });
});
