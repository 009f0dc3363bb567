// What is typed into a terminal while it is still starting reaches the shell
// whole, after the pane's own start-up lines: keys a user types into a
// brand-new pane at once, and a wizard's custom command into a shell that is
// slow to start. In both the exact line runs, from a fresh home, by clicks
// and keys.

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { screenText } from '../lib/terminals.js';
import { click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ENTER = '\uE007';

const paneIds = (browser) => browser.execute(() => [...document.querySelectorAll('.zarn-pane[data-block-id]')].map((p) => p.dataset.blockId));

async function onePane(browser) {
  const [id] = await waitFor('one pane', async () => {
    const ids = await paneIds(browser);
    return ids.length === 1 ? ids : null;
  }, { timeout: 15_000 });
  return id;
}

// A bash that takes a while to read its start-up file, as on a loaded
// machine or with a heavy ~/.bashrc.
function slowBash(home) {
  writeFileSync(join(home, '.bashrc'), 'sleep 2\n');
  writeFileSync(join(home, '.bash_profile'), '. ~/.bashrc\n');
}

async function withApp(body) {
  const app = await launchApp({ env: { SHELL: '/bin/bash' } });
  try {
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await body(app);
  } finally {
    await app.close();
  }
}

describe('typing into a terminal that is still starting', () => {
  it('runs the exact line a user types into a brand-new pane at once', () => withApp(async ({ browser }) => {
    await click(browser, 'button[data-quick="shell"]');
    const id = await onePane(browser);
    // No wait for the shell: the keys go in while the session starts.
    await browser.$(`.zarn-pane[data-block-id="${id}"] .xterm-screen`).click();
    await typeKeys(browser, `echo "dom=$((20+3))"${ENTER}`);
    let last = '';
    await waitFor('the answer', async () => {
      last = (await screenText(browser, id)) ?? '';
      return /^dom=23\s*$/m.test(last);
    }, { timeout: 30_000 }).catch((error) => {
      throw new Error(`${error.message}\nthe terminal shows:\n${last}`);
    });
    assert.doesNotMatch(last, /syntax error|command not found|unexpected/, last);
  }));

  it('runs a wizard custom command whole in a shell that is slow to start', () => withApp(async (app) => {
    const { browser } = app;
    slowBash(app.home);
    const folder = mkdtempSync(join(tmpdir(), 'zarn-start-'));
    try {
      await click(browser, 'button.zarn-wizard-new');
      const field = await browser.$('input[aria-label="Working folder"]');
      await field.waitForDisplayed({ timeout: 10_000 });
      await field.click();
      await typeKeys(browser, folder);
      await click(browser, 'button.zarn-wizard-count[title^="1 terminals"]');
      await click(browser, 'button=Next: Add AI agents →');
      await click(browser, 'button=+ Add custom command');
      const command = await browser.$('input[aria-label="Custom command"]');
      await command.click();
      await typeKeys(browser, `printf '%s\\n' "wiz-$((40+2))" > start-marker`);
      const create = await browser.$('.zarn-wizard-buttons .zarn-primary');
      await waitFor('the command to count', async () => (await create.getText()) === 'Create workspace →');
      await create.click();
      const id = await onePane(browser);
      const marker = join(folder, 'start-marker');
      let last = '';
      await waitFor('the marker file', async () => {
        last = (await screenText(browser, id)) ?? '';
        return existsSync(marker);
      }, { timeout: 30_000 }).catch((error) => {
        throw new Error(`${error.message}\nthe terminal shows:\n${last}`);
      });
      assert.equal(readFileSync(marker, 'utf8'), 'wiz-42\n');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }));
});
