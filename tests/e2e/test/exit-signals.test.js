// The signals a logout or a terminal sends end the program as its Close
// does: a workspace renamed 30 ms before SIGTERM or SIGHUP, while its write
// still waits, is there at the next start on the same home. Each launch
// checks the rename of the launch before it, so ten trials of a signal take
// eleven launches.

import assert from 'node:assert/strict';
import { readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { waitForExit } from '../lib/processes.js';
import { activeWorkspace, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const TRIALS = 10;

// What the program's log warned about, for a trial that lost its rename.
function warningsIn(home) {
  const dir = join(home, '.local/share/com.enterzarn.zarn/logs');
  return readdirSync(dir).flatMap((f) => readFileSync(join(dir, f), 'utf8').split('\n').filter((l) => / (WARN|ERROR) /.test(l))).join('\n');
}

// Renames the active workspace by its tab, as a user does: the name is in
// the field before Enter, so only the signal can lose it.
async function renameByTab(browser, name) {
  const tab = await browser.$('.zarn-tab.is-active .zarn-tab-name');
  await tab.waitForClickable({ timeout: 20_000 });
  await tab.doubleClick();
  const field = await browser.$('.zarn-tab-rename');
  await field.waitForExist({ timeout: 10_000 });
  await browser.keys(['Control', 'a']);
  await browser.keys(name);
  await waitFor('the new name in the field', async () => (await field.getValue()) === name, { timeout: 10_000 });
  await browser.keys('Enter');
}

describe('a signal ends the program as Close does', () => {
  for (const signal of ['SIGTERM', 'SIGHUP']) {
    it(`a rename 30 ms before ${signal} is there at the next start, ${TRIALS} trials`, async () => {
      const home = makeHomeFolder();
      const lost = [];
      try {
        for (let trial = 0; trial <= TRIALS; trial++) {
          const app = await launchApp({ home });
          try {
            await waitForTestBridge(app.browser);
            if (trial === 0) await dismissWelcome(app.browser);
            if (trial > 0) {
              const name = (await activeWorkspace(app.browser))?.name;
              if (name !== `Trial ${trial}`) lost.push(`trial ${trial}: "${name}"\n${warningsIn(home)}`);
            }
            if (trial === TRIALS) break;
            await renameByTab(app.browser, `Trial ${trial + 1}`);
            await delay(30);
            process.kill(app.pid, signal);
            await waitForExit(app.pid, `the program after ${signal}`, 15_000);
          } finally {
            await app.close();
          }
        }
        assert.deepEqual(lost, [], `renames lost after ${signal}`);
      } finally {
        rmSync(home, { recursive: true, force: true });
      }
    });
  }
});
