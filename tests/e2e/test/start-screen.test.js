// A new user's way in, in the real window from a fresh home, by clicks and
// keys only: the empty workspace's start screen opens a working terminal
// from its quick panes, and the wizard builds a grid of terminals whose
// custom command runs in its own pane. Pictures of the start screen and of
// the results are kept in $ZARN_E2E_ARTIFACTS (default: e2e-artifacts next
// to the program).

import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { beforeEach, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { freshAppPerTest } from '../lib/fixture.js';
import { waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { activeWorkspace, click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ENTER = '\uE007';

const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);

async function waitForText(browser, id, what, test) {
  let last = null;
  await waitFor(what, async () => {
    last = await screenText(browser, id);
    return last !== null && test(last);
  }, { timeout: 20_000 }).catch((error) => {
    throw new Error(`${error.message}\nthe terminal shows:\n${last}`);
  });
  return last;
}

const atPrompt = (text) => /[$#%>]\s*$/.test(text.trimEnd());

async function typeLine(browser, id, line) {
  await browser.$(`.zarn-pane[data-block-id="${id}"] .xterm-screen`).click();
  await typeKeys(browser, `${line}${ENTER}`);
}

const paneIds = (browser) => browser.execute(() => [...document.querySelectorAll('.zarn-pane[data-block-id]')].map((p) => p.dataset.blockId));

// The program a "local" pane runs, named as the start screen names it: $SHELL, else bash.
const localShell = (env) => basename(env.SHELL?.trim() ? env.SHELL : 'bash');

const quickLabels = (browser) => browser.$$('.zarn-wizard-quick button').map((b) => b.getText());

describe('start screen and workspace wizard', () => {
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('opens a working terminal from the quick panes of an empty workspace', async () => {
    const { browser } = current.app;
    const start = await browser.$('.zarn-wizard');
    await start.waitForDisplayed({ timeout: 15_000 });
    assert.match(await start.getText(), /Start a workspace/);
    assert.deepEqual(await quickLabels(browser),
      [`▸ ${localShell(current.app.env)}`, '◉ Web', '⌨ Code', '✦ Console', '⛓ Tasks', '▦ Library']);
    await savePicture(current.app, 'start-screen.png');

    await click(browser, 'button[data-quick="shell"]');
    const [id] = await waitFor('one pane', async () => {
      const ids = await paneIds(browser);
      return ids.length === 1 ? ids : null;
    });
    await start.waitForExist({ timeout: 10_000, reverse: true });
    // The shell reports its folder once the pane's start-up snippet ran.
    await waitFor('the shell to start', async () => (await activeWorkspace(browser)).blocks[id]?.cwd, { timeout: 20_000 });
    await waitForText(browser, id, 'a prompt', atPrompt);
    await typeLine(browser, id, 'echo "sum=$((6*7))"');
    await waitForText(browser, id, 'the answer', (t) => t.includes('sum=42'));
    await savePicture(current.app, 'start-screen-terminal.png');
  });

  it('builds a four-pane workspace whose custom command leaves its marker', async () => {
    const { browser } = current.app;
    const folder = mkdtempSync(join(tmpdir(), 'zarn-wizard-'));
    try {
      await click(browser, 'button.zarn-wizard-new');
      const field = await browser.$('input[aria-label="Working folder"]');
      await field.waitForDisplayed({ timeout: 10_000 });
      await field.click();
      await typeKeys(browser, folder);
      await click(browser, 'button.zarn-wizard-count[title^="4 terminals"]');
      assert.match(await browser.$('.zarn-wizard-shape').getText(), /4 terminals · 2×2 grid/);
      await click(browser, 'button=Next: Add AI agents →');
      const create = await browser.$('.zarn-wizard-buttons .zarn-primary');
      assert.equal(await create.getText(), 'Pick at least one agent');
      assert.equal(await create.isEnabled(), false);
      await click(browser, 'button=+ Add custom command');
      const command = await browser.$('input[aria-label="Custom command"]');
      await command.click();
      await typeKeys(browser, 'touch wizard-marker');
      await waitFor('the command to count', async () => (await create.getText()) === 'Create workspace →');
      assert.match(await browser.$('.zarn-wizard-progress').getText(), /1 \/ 4 panes assigned · 3 plain shells/);
      await savePicture(current.app, 'wizard-agents.png');
      await create.click();

      await waitFor('four panes', async () => (await paneIds(browser)).length === 4, { timeout: 15_000 });
      const ws = await activeWorkspace(browser);
      assert.deepEqual(Object.values(ws.blocks).map((b) => [b.title, b.cwd]).sort(),
        [['custom', folder], ...Array(3).fill([localShell(current.app.env), folder])].sort());
      await waitFor('the marker file', () => existsSync(join(folder, 'wizard-marker')), { timeout: 30_000 });
      await savePicture(current.app, 'wizard-grid.png');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});

// A user whose login shell is zsh: the first quick pane names it and runs it.
describe('start screen of a zsh user', () => {
  it('labels the first quick pane zsh, and zsh answers in it', async () => {
    const home = makeHomeFolder();
    // A zsh user's home has its start file; without one zsh asks its
    // new-user questions before the first prompt.
    writeFileSync(join(home, '.zshrc'), '# a zsh user\n');
    const app = await launchApp({ home, env: { SHELL: '/usr/bin/zsh' } });
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      const start = await browser.$('.zarn-wizard');
      await start.waitForDisplayed({ timeout: 15_000 });
      await waitFor('the quick panes to name zsh', async () => (await quickLabels(browser))[0] === '▸ zsh', { timeout: 15_000 });
      assert.deepEqual(await quickLabels(browser), ['▸ zsh', '◉ Web', '⌨ Code', '✦ Console', '⛓ Tasks', '▦ Library']);
      await savePicture(app, 'start-screen-zsh.png');

      await click(browser, 'button[data-quick="shell"]');
      const [id] = await waitFor('one pane', async () => {
        const ids = await paneIds(browser);
        return ids.length === 1 ? ids : null;
      });
      const header = await browser.$(`.zarn-pane[data-block-id="${id}"] .zarn-pane-header`);
      await waitFor('the header', async () => (await header.getText()).includes('LOCAL'));
      assert.match(await header.getText(), /zsh/);
      assert.doesNotMatch(await header.getText(), /\b(WIN|WSL|pwsh|PowerShell)\b/);
      // zsh's own prompt ("host% ", "host# " for root), with no snippet typed into it.
      await waitForText(browser, id, 'the zsh prompt', (t) => /[%#]\s*$/.test(t.trimEnd()));
      await typeLine(browser, id, 'echo "zsh=$ZSH_VERSION"');
      const text = await waitForText(browser, id, 'the zsh version', (t) => /zsh=\d+\.\d+/.test(t));
      assert.match(text, /zsh=\d+\.\d+/);
      await savePicture(app, 'start-screen-zsh-terminal.png');
    } finally {
      await app.close();
      rmSync(home, { recursive: true, force: true });
    }
  });
});
