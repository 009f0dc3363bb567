// The command palette and the status bar in the real window from a fresh
// home, by clicks and keys only: Ctrl+K inside a terminal opens the palette
// without the key reaching the shell, an item opens the pane it names, the
// status bar's search field opens the same palette, the gauges show the
// machine's load, and the command center comes and goes by palette and
// Escape, its card leading back to the pane.

import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { activeWorkspace, click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { savePicture } from '../lib/pictures.js';

const ENTER = '\uE007';
const CONTROL = '\uE009';

const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);
const paneKinds = async (browser) => Object.values((await activeWorkspace(browser)).blocks).map((b) => b.kind).sort();

describe('command palette', () => {
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('opens with Ctrl+K over a terminal, keeps the key from the shell, and opens what an item names', async () => {
    const { browser } = current.app;
    await click(browser, 'button[data-quick="shell"]');
    const id = await waitFor('the terminal session', async () => {
      const ws = await activeWorkspace(browser);
      const block = Object.values(ws.blocks)[0];
      // The shell reports its folder once the pane's start-up snippet ran.
      return block?.ptyId && block.cwd ? block.id : null;
    }, { timeout: 20_000 });
    await waitFor('a prompt', async () => /[$#%>]\s*$/.test(((await screenText(browser, id)) ?? '').trimEnd()), { timeout: 20_000 });
    await browser.$(`.zarn-pane[data-block-id="${id}"] .xterm-screen`).click();
    await typeKeys(browser, 'echo before');

    await browser.keys([CONTROL, 'k']);
    await browser.keys(CONTROL);
    const search = await browser.$('input[placeholder="Search commands & panes…"]');
    await search.waitForDisplayed({ timeout: 10_000 });
    assert.equal(await search.isFocused(), true);
    await typeKeys(browser, 'open code');
    assert.deepEqual(await browser.$$('.zarn-palette-item .zarn-palette-label').map((i) => i.getText()), ['Open Code editor pane']);
    await browser.keys(ENTER);
    await search.waitForExist({ timeout: 10_000, reverse: true });
    await waitFor('a code pane', async () => (await paneKinds(browser)).join() === 'code,terminal');

    // The shell's line holds only what was typed into it: no Ctrl+K (kill
    // to end of line would not show; a literal "k" would).
    await browser.$(`.zarn-pane[data-block-id="${id}"] .xterm-screen`).click();
    await browser.keys(ENTER);
    const text = await waitFor('the echo', async () => {
      const t = await screenText(browser, id);
      return t && /\nbefore\s*\n/.test(t) ? t : null;
    }, { timeout: 15_000 });
    assert.doesNotMatch(text, /beforek/);
  });

  it('opens from the status bar, and the gauges show numbers', async () => {
    const { browser } = current.app;
    await click(browser, '.zarn-palette-button');
    const search = await browser.$('input[placeholder="Search commands & panes…"]');
    await search.waitForDisplayed({ timeout: 10_000 });
    await typeKeys(browser, 'task queue');
    await browser.keys(ENTER);
    await waitFor('a tasks pane', async () => (await paneKinds(browser)).join() === 'tasks');

    for (const gauge of ['CPU', 'RAM']) {
      await waitFor(`the ${gauge} gauge`, async () =>
        /^\d+%$/.test(await browser.$(`.zarn-gauge[data-gauge="${gauge}"] .zarn-gauge-value`).getText()), { timeout: 15_000 });
    }
  });

  it('shows the command center from the palette, and leaves it by Escape or a jump to a pane', async () => {
    const { browser } = current.app;
    await click(browser, 'button[data-quick="tasks"]');
    const openCenter = async () => {
      await click(browser, '.zarn-palette-button');
      await browser.$('input[placeholder="Search commands & panes…"]').waitForDisplayed({ timeout: 10_000 });
      await typeKeys(browser, 'war table');
      await browser.keys(ENTER);
      await browser.$('.zarn-cc').waitForDisplayed({ timeout: 10_000 });
    };
    await openCenter();
    assert.equal(await browser.$('.zarn-workspace-area').isDisplayed(), false);
    assert.equal(await browser.$('.zarn-statusbar').isExisting(), false);
    await savePicture(current.app, 'command-center.png');
    assert.equal(await browser.$('.zarn-cc-summary').getText(), 'ALL IDLE · 0 READY');
    assert.equal(await browser.$('.zarn-cc-card .zarn-cc-row').getAttribute('title'), 'tasks — jump to pane');
    await browser.keys('\uE00C');
    await browser.$('.zarn-cc').waitForExist({ timeout: 10_000, reverse: true });
    assert.equal(await browser.$('.zarn-workspace-area').isDisplayed(), true);

    await openCenter();
    await browser.$('.zarn-cc-row').click();
    await browser.$('.zarn-cc').waitForExist({ timeout: 10_000, reverse: true });
    await browser.$('.zarn-pane.is-active[data-kind="tasks"]').waitForDisplayed({ timeout: 10_000 });
  });
});
