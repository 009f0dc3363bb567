// The settings screen in the real window, from a fresh home, by clicks and
// keys only: opened from the title-bar logo; a theme picked; a shortcut
// rebound and then used; a provider API key typed once and still on file
// after the program and the desktop keyring restarted (with no file of the
// home and no local-storage value holding it); an agent CLI installed
// through a fake npm. A picture of the screen is kept in
// $ZARN_E2E_ARTIFACTS (default: e2e-artifacts next to the program).

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder, startSessionBus } from '../lib/app.js';
import { savePicture } from '../lib/pictures.js';
import { startKeyring } from '../lib/keyring.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { filesHolding } from '../lib/files.js';
import { assertRows } from '../lib/rows.js';
import { click, dismissWelcome, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

// A WebDriver click on the element `selector` finds; "scope >> text" is the
// button with that text inside the element `scope` finds.
const clickIn = (browser, selector) => {
  const [scope, text] = selector.split(' >> ');
  return text ? click(browser, `button=${text}`, scope) : click(browser, selector);
};

const shown = (browser, selector) => browser.execute((s) => document.querySelector(s) !== null, selector);

async function openSettingsFromLogo(browser, section) {
  await clickIn(browser, '.zarn-logo');
  await (await browser.$('.zarn-settings')).waitForExist({ timeout: 15_000 });
  if (section) await clickIn(browser, `.zarn-settings-nav >> ${section}`);
}

const storageValuesHolding = (browser, secret) => browser.execute((s) =>
  Object.keys(localStorage).filter((key) => (localStorage.getItem(key) ?? '').includes(s)), secret);

describe('settings', () => {
  it('opens from the logo, picks a theme, and a rebound shortcut works at once', async () => {
    const app = await launchApp();
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      await openSettingsFromLogo(browser);
      const heading = await browser.execute(() => document.querySelector('.zarn-settings-head h2')?.textContent);
      await clickIn(browser, 'button[aria-label="Theme Dracula"]');
      await waitFor('the theme on the page', () => browser.execute(
        () => getComputedStyle(document.documentElement).getPropertyValue('--accent-cyan').trim() === '139 233 253'));
      await savePicture(app, 'settings-appearance.png');

      await clickIn(browser, '.zarn-settings-nav >> Shortcuts');
      const combo = 'button[aria-label="Shortcut for Toggle performance overlay"]';
      await clickIn(browser, combo);
      await waitFor('recording', async () => (await (await browser.$(combo)).getText()) === 'Press keys…');
      await browser.keys(['Shift']);  // a modifier alone: still recording
      const stillRecording = await (await browser.$(combo)).getText();
      await browser.keys(['Control', 'Shift', 'o']);
      await waitFor('the new combination', async () => (await (await browser.$(combo)).getText()) === 'Ctrl+Shift+O');
      await savePicture(app, 'settings-shortcuts.png');
      await browser.keys(['Escape']);
      await (await browser.$('.zarn-settings')).waitForExist({ timeout: 10_000, reverse: true });

      // The old combination no longer toggles the overlay, the new one does:
      // had the old one acted, the new one would have toggled it off again.
      await browser.keys(['Control', 'Shift', 'p']);
      await browser.keys(['Control', 'Shift', 'o']);
      await waitFor('the performance overlay', () => shown(browser, '.zarn-perf'));
      assertRows([
        ['opened at', heading, 'APPEARANCE'],
        ['theme selected', await withStores(browser, (s) => s.theme.getState().themeId), 'dracula'],
        ['Shift alone keeps recording', stillRecording, 'Press keys…'],
        ['stored override', JSON.parse((await browser.execute(() => localStorage.getItem('zarn-shortcuts'))) ?? '{}').state?.overrides,
          { 'perf.overlay': { ctrl: true, shift: true, key: 'o' } }],
      ]);
    } finally {
      await app.close();
    }
  });

  it('keeps an API key typed once through a restart of the program and of the keyring', async () => {
    const home = makeHomeFolder();
    const bus = await startSessionBus(home);
    let keyring = await startKeyring(home, bus.address);
    let app;
    // No character twice in a row: the driver's key actions have been seen to
    // drop the second of two equal keys typed back to back into this field.
    const key = `sk-e2e-${[...String(process.pid)].join('.')}-Vt7qP`;
    const onFile = '[data-provider="deepseek"] .zarn-provider-onfile';
    try {
      app = await launchApp({ home, busAddress: bus.address, keyringSandbox: true });
      await waitForTestBridge(app.browser);
      await dismissWelcome(app.browser);
      await openSettingsFromLogo(app.browser, 'API Keys');
      const input = await app.browser.$('input[aria-label="DeepSeek API key"]');
      await input.waitForClickable({ timeout: 10_000 });
      await input.click();
      await app.browser.keys([...key]);
      await waitFor('"✓ ON FILE" for DeepSeek', () => shown(app.browser, onFile));
      const first = {
        store: (await invoke(app.browser, 'secret_provider_keys_get')).value?.store,
        warning: await shown(app.browser, '.zarn-settings-warning'),
      };
      await app.close();

      await keyring.stop();
      keyring = await startKeyring(home, bus.address);
      app = await launchApp({ home, busAddress: bus.address, keyringSandbox: true });
      await waitForTestBridge(app.browser);
      await openSettingsFromLogo(app.browser, 'API Keys');
      await waitFor('"✓ ON FILE" for DeepSeek after the restarts', () => shown(app.browser, onFile), { timeout: 15_000 });
      await savePicture(app, 'settings-apikeys.png');
      assertRows([
        ['kept in', first.store, 'secret-service'],
        ['no reboot warning with a desktop keyring', first.warning, false],
        ['the key in the field after the restarts',
          await app.browser.execute(() => document.querySelector('input[aria-label="DeepSeek API key"]')?.value), key],
        ['local storage values holding the key', await storageValuesHolding(app.browser, key), []],
        ['files of the home holding the key', filesHolding(home, key), []],
      ]);
    } finally {
      await app?.close();
      await keyring.stop();
      await bus.close();
      rmSync(home, { recursive: true, force: true });
    }
  });

  it('installs an agent CLI through npm and then offers its sign-in', async () => {
    const bin = mkdtempSync(join(tmpdir(), 'zarn-e2e-bin-'));
    // npm "installs" kimi by putting a program of that name on the PATH.
    writeFileSync(join(bin, 'npm'), [
      '#!/bin/sh',
      `printf '%s\\n' "$@" > '${bin}/npm.argv'`,
      `printf '#!/bin/sh\\nexit 0\\n' > '${bin}/kimi'`,
      `chmod +x '${bin}/kimi'`,
      'echo "added 1 package"',
    ].join('\n'), { mode: 0o755 });
    const app = await launchApp({ path: [bin] });
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      await openSettingsFromLogo(browser, 'Harnesses');
      await clickIn(browser, '.zarn-harness-toggle');
      await clickIn(browser, '[data-harness="kimi"] >> INSTALL');
      await waitFor('the install notification', () => browser.execute(
        () => [...document.querySelectorAll('.zarn-toast')].some((t) => t.textContent === '✓ Installed @moonshot-ai/kimi-code.')),
      { timeout: 20_000 });
      await waitFor('kimi listed as installed', () => shown(browser, '[data-group="installed"] [data-harness="kimi"]'));
      await savePicture(app, 'settings-harnesses.png');
      assertRows([
        ['npm arguments', readFileSync(join(bin, 'npm.argv'), 'utf8'), 'install\n-g\n@moonshot-ai/kimi-code\n'],
        ['sign-in offered', await shown(browser, '[data-harness="kimi"] button[title="Open a terminal to sign in with your own subscription"]'), true],
      ]);
    } finally {
      await app.close();
      rmSync(bin, { recursive: true, force: true });
    }
  });
});
