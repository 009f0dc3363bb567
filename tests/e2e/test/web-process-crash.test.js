// The page's web process can be killed (out of memory) while the terminals
// live on in the program: the window reloads the page and the pane joins its
// shell again. A process that keeps ending is not reloaded for ever: the
// window says why. The driver's session ends with the page it drove, so
// after the kill the test acts through the X server: a click on the pane
// and typed keys, which the shell answers in a file.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { freshEnvironment, launchApp, programPath } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { descendantsOf, stopProcess } from '../lib/processes.js';
import { atPrompt, screenText } from '../lib/terminals.js';
import { click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf, visibleWindowsOf } from '../lib/x11.js';

const run = promisify(execFile);
const xdotool = (...args) => run('xdotool', args, { timeout: 10_000 });
const ENTER = '\uE007';

// The page's web processes ("WebKitWebProcess", cut to 15 characters).
const webProcessesOf = (pid) => descendantsOf(pid).filter((p) => p.comm.startsWith('WebKitWebProces'));

async function killWebProcess(pid) {
  const victims = await waitFor('the page\'s web process', () => {
    const found = webProcessesOf(pid);
    return found.length > 0 ? found : undefined;
  });
  for (const victim of victims) process.kill(victim.pid, 'SIGKILL');
  return new Set(victims.map((v) => v.pid));
}

// A new web process once the old ones are gone.
const replaced = (pid, old) => waitFor('a new web process', () =>
  webProcessesOf(pid).some((p) => !old.has(p.pid)), { timeout: 20_000 });

describe('the page\'s web process ends', () => {
  it('the page comes back and its terminal answers keys typed into it', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'zarn-crash-'));
    const proof = join(folder, 'answer');
    const app = await launchApp();
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      await click(browser, 'button[data-quick="shell"]');
      const id = await waitFor('the terminal pane', () => browser.execute(() =>
        document.querySelector('.zarn-pane[data-block-id]')?.dataset.blockId ?? null), { timeout: 15_000 });
      const screen = `.zarn-pane[data-block-id="${id}"] .xterm-screen`;
      await waitFor('a prompt', async () => atPrompt((await screenText(browser, id)) ?? ''), { timeout: 20_000 });
      await browser.$(screen).click();
      for (const key of [...'echo before-$((40+2))', ENTER]) await browser.keys(key);
      await waitFor('the first answer', async () => ((await screenText(browser, id)) ?? '').includes('before-42'));
      const box = await browser.execute((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };
      }, screen);
      const windowId = String(await mainWindowOf(app.pid));

      let old = await killWebProcess(app.pid);
      await replaced(app.pid, old);
      // Until the page is back, its keys go nowhere: click and type again.
      await waitFor('the shell to answer keys typed into the reloaded pane', async () => {
        await xdotool('mousemove', '--window', windowId, String(box.x), String(box.y), 'click', '1');
        await xdotool('type', '--delay', '20', `echo after-$((40+3)) > '${proof}'`);
        await xdotool('key', 'Return');
        return existsSync(proof) && readFileSync(proof, 'utf8') === 'after-43\n';
      }, { timeout: 60_000, interval: 2_000 });

    } finally {
      await app.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  // Without the driver: a driven view's page that comes back after its
  // driver's session ended is not the program's own case. Each page's start
  // marks on stderr say when it is up; a web process killed while it is
  // being started takes the engine down with it, which is not this case.
  it('after the fourth end within a minute the window says why it stops reloading', async () => {
    const fresh = await freshEnvironment();
    const program = spawn(programPath(), [], { env: { ...fresh.env, ZARN_STARTUP_MARKS: '1' }, stdio: ['ignore', 'ignore', 'pipe'] });
    let pages = 0;
    program.stderr.on('data', (chunk) => { pages += String(chunk).split('zarn-startup page-render ').length - 1; });
    const pagesUp = (n) => waitFor(`page ${n} to be up`, () => pages >= n, { timeout: 30_000 });
    try {
      for (let end = 1; end <= 3; end++) {
        await pagesUp(end);
        await killWebProcess(program.pid);
      }
      await pagesUp(4);
      const windowsBefore = new Set(await visibleWindowsOf(program.pid));
      await killWebProcess(program.pid);
      await waitFor('the window to say why it stops reloading', async () => {
        for (const window of await visibleWindowsOf(program.pid)) {
          if (windowsBefore.has(window)) continue;
          const { stdout } = await xdotool('getwindowname', String(window));
          if (stdout.trim() === 'Interface stopped') return true;
        }
        return false;
      }, { timeout: 20_000 });
      assert.equal(webProcessesOf(program.pid).length, 0, 'a fifth page was started');
      assert.equal(pages, 4);
    } finally {
      await stopProcess(program.pid, 'the program');
      await fresh.close();
    }
  });
});
