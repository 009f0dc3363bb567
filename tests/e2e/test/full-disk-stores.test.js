// A full disk under the data folder: the page's storage can lose every key
// and say nothing, so the program keeps its own copy of each store. On a
// small tmpfs that fills up while the program runs, a rename's copy cannot
// be written and the page says so; when the page's storage is then gone,
// the next start shows the stores as they were before the disk filled.

import assert from 'node:assert/strict';
import { execFile, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { activeWorkspace, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const run = promisify(execFile);

async function renameByTab(browser, name) {
  const tab = await browser.$('.zarn-tab.is-active .zarn-tab-name');
  await tab.waitForClickable({ timeout: 20_000 });
  await tab.doubleClick();
  await (await browser.$('.zarn-tab-rename')).waitForExist({ timeout: 10_000 });
  await browser.keys(['Control', 'a']);
  await browser.keys(name);
  await browser.keys('Enter');
}

const toastsShown = (browser) => browser.execute(() => [...document.querySelectorAll('.zarn-toast')].map((t) => t.textContent));

describe('the data folder on a full disk', { skip: process.getuid?.() !== 0 && 'mounting a tmpfs needs root' }, () => {
  it('the page is told, and the next start shows the stores of before', async () => {
    const home = makeHomeFolder();
    const data = join(home, '.local/share/com.enterzarn.zarn');
    const copy = join(data, 'stores', 'zarnholt-workspaces.json');
    const aside = mkdtempSync(join(tmpdir(), 'zarn-full-disk-'));
    let mounted = false;
    try {
      const first = await launchApp({ home });
      try {
        await waitForTestBridge(first.browser);
        await dismissWelcome(first.browser);
        await renameByTab(first.browser, 'Kept on disk');
        await waitFor('the program\'s copy of the rename', () => existsSync(copy) && readFileSync(copy, 'utf8').includes('Kept on disk'));
      } finally {
        await first.close();
      }

      // The same folder, now on a small file system of its own.
      cpSync(data, aside, { recursive: true });
      await run('mount', ['-t', 'tmpfs', '-o', 'size=48m,mode=0700', 'tmpfs', data]);
      mounted = true;
      cpSync(aside, data, { recursive: true });

      const second = await launchApp({ home });
      try {
        await waitForTestBridge(second.browser);
        assert.equal((await activeWorkspace(second.browser))?.name, 'Kept on disk');
        // The disk fills up while the program runs.
        spawnSync('dd', ['if=/dev/zero', `of=${join(data, 'filler')}`, 'bs=1M'], { stdio: 'ignore' });
        await renameByTab(second.browser, 'Renamed on a full disk');
        await waitFor('the page to say the rename could not be kept', async () =>
          (await toastsShown(second.browser)).some((t) => /Could not save workspaces: No space left on device/.test(t)));
        assert.match(readFileSync(copy, 'utf8'), /Kept on disk/);
      } finally {
        await second.close();
      }

      // The page's storage is gone, as the engine leaves it on a full disk.
      rmSync(join(data, 'filler'));
      rmSync(join(data, 'webkit'), { recursive: true, force: true });

      const third = await launchApp({ home });
      try {
        await waitForTestBridge(third.browser);
        assert.equal((await activeWorkspace(third.browser))?.name, 'Kept on disk');
        // The settings came back too: the welcome dialog was dismissed before.
        await waitFor('the main view', () => third.browser.$('.zarn-tab.is-active').isExisting());
        assert.equal(await third.browser.$('.zarn-welcome').isExisting(), false, 'the welcome dialog is back');
      } finally {
        await third.close();
      }
    } finally {
      if (mounted) await run('umount', ['-l', data]).catch(() => {});
      rmSync(aside, { recursive: true, force: true });
      rmSync(home, { recursive: true, force: true });
    }
  });
});
