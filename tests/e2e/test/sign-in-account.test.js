// Signing in as a user does it, by clicks, from a fresh home, with a sign-in
// server and a browser on loopback (lib/signInServer.js): "Sign in →" on the
// card sends the browser to the server, whose redirect comes back to the
// program as a "zarn:" link through the desktop; the main view then shows
// the account in the title bar and in the desktop mode's menu bar. The next
// start restores the session without asking; a start with the server gone
// keeps the user in on the saved session and says so in the account menu;
// "Sign out" brings the card back.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { invoke, splashGone, waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { waitForExit } from '../lib/processes.js';
import { assertRows } from '../lib/rows.js';
import { startSignInWorld, testProfile } from '../lib/signInServer.js';
import { click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const work = mkdtempSync(join(tmpdir(), 'zarn-e2e-account-'));
const avatarTitle = `${testProfile.name} · ${testProfile.email}`;

// What the user sees: the card's text, the main view, the title bar's account.
const screenState = (browser) => browser.execute(() => ({
  card: document.querySelector('.zarn-auth-card')?.innerText.replace(/\s+/g, ' ').trim() ?? null,
  main: document.querySelector('.zarn-main') !== null,
  avatar: document.querySelector('.zarn-titlebar .zarn-account-avatar')?.getAttribute('title') ?? null,
}));

// The account popup's lines, once open.
const popupLines = (browser) => waitFor('the account menu', () => browser.execute(() => {
  const popup = document.querySelector('.zarn-account-popup[role="menu"]');
  return popup ? popup.innerText.split('\n').map((line) => line.trim()).filter(Boolean) : undefined;
}));

const popupGone = (browser) => waitFor('the account menu to close',
  () => browser.execute(() => document.querySelector('.zarn-account-popup') === null));

async function closeByTitleBar(app) {
  await click(app.browser, '.zarn-window-buttons button[title="Close"]');
  await waitForExit(app.pid, 'the program after Close', 15_000);
}

// Launches on `home`, waits for the splash to go and for the screen to settle
// on the main view or the card (past "Checking your session…").
async function start(home, env) {
  const app = await launchApp({ home, env });
  await waitForTestBridge(app.browser, 30_000, { gate: 'keep' });
  await splashGone(app.browser);
  await waitFor('the main view or the sign-in card', () => app.browser.execute(() => document.querySelector('.zarn-main') !== null
    || document.querySelector('.zarn-auth-heading') !== null));
  return app;
}

describe('signing in through the card', () => {
  let world;
  const home = makeHomeFolder();
  before(async () => { world = await startSignInWorld(work, { keyringService: `zarn-e2e-account-${process.pid}` }); });
  after(async () => {
    await world?.stop();
    rmSync(home, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
  });

  it('signs in from the card, stays signed in after a restart and offline, and signs out from the account menu', async () => {
    const rows = [];

    // A fresh home: the card, and "Sign in →" goes through the browser.
    const first = await start(home, world.env);
    try {
      const { browser } = first;
      const card = await screenState(browser);
      rows.push(['a fresh home shows the card', [card.main, card.card?.includes('Welcome to Zarn'),
        card.card?.includes('not configured')], [false, true, false]]);
      await savePicture(first, 'sign-in-card-configured.png');
      await click(browser, '.zarn-auth-primary');
      await waitFor('the main view after the browser came back', () => browser.execute(
        () => document.querySelector('.zarn-main') !== null), { timeout: 60_000 });
      await dismissWelcome(browser);
      const signedIn = await waitFor('the avatar', async () => {
        const state = await screenState(browser);
        return state.avatar ? state : undefined;
      });
      rows.push(['signed in', signedIn, { card: null, main: true, avatar: avatarTitle }]);
      rows.push(['the link came back through the desktop', world.seen.authorize.length, 1]);
      rows.push(['the code was exchanged', world.seen.token.map((t) => [t.grant, t.verifierMatches]),
        [['authorization_code', true]]]);

      await click(browser, '.zarn-titlebar .zarn-account-avatar');
      rows.push(['the account menu', await popupLines(browser),
        ['OSTREL NET ACCOUNT', 'G', 'Grace', 'grace@example.test', 'Switch account', 'Sign out']]);
      await savePicture(first, 'account-menu.png');
      await browser.keys('Escape');
      await popupGone(browser);

      // Desktop mode's menu bar carries the same account.
      await click(browser, 'button[title="Desktop mode — full-screen workspace desktop"]');
      await click(browser, '.zarn-desk-menubar .zarn-account-avatar');
      rows.push(['the desktop menu bar\'s account menu', (await popupLines(browser)).slice(0, 4),
        ['OSTREL NET ACCOUNT', 'G', 'Grace', 'grace@example.test']]);
      await savePicture(first, 'desktop-account-menu.png');
      await browser.keys('Escape');
      await popupGone(browser);
      await click(browser, '.zarn-dock button[title="Back to cockpit"]');
      await browser.$('.zarn-desktop').waitForExist({ timeout: 10_000, reverse: true });
      await closeByTitleBar(first);
    } finally {
      await first.close();
    }

    // The next start restores the session from the keyring: no card.
    const second = await start(home, world.env);
    try {
      const restored = await waitFor('the avatar after the restart', async () => {
        const state = await screenState(second.browser);
        return state.avatar ? state : undefined;
      });
      rows.push(['after a restart', restored, { card: null, main: true, avatar: avatarTitle }]);
      rows.push(['the restart sent the refresh token', world.seen.token.map((t) => t.grant),
        ['authorization_code', 'refresh_token']]);
      await closeByTitleBar(second);
    } finally {
      await second.close();
    }

    // The server goes away: the saved session (a moment old) still lets the user in.
    await world.stop();
    const third = await start(home, world.env);
    try {
      const { browser } = third;
      const offline = await waitFor('the avatar while offline', async () => {
        const state = await screenState(browser);
        return state.avatar ? state : undefined;
      });
      rows.push(['offline within the grace', offline, { card: null, main: true, avatar: avatarTitle }]);
      await click(browser, '.zarn-titlebar .zarn-account-avatar');
      rows.push(['the menu says so', await popupLines(browser), ['OSTREL NET ACCOUNT', 'G', 'Grace', 'grace@example.test',
        'Offline — using your saved session.', 'Switch account', 'Sign out']]);
      await savePicture(third, 'account-menu-offline.png');

      // "Sign out" brings the card back and forgets the saved session.
      const signOut = await (await browser.$('.zarn-account-popup')).$('button=Sign out');
      await signOut.click();
      await waitFor('the card after signing out', () => browser.execute(() => document.querySelector('.zarn-auth-heading') !== null));
      const out = await screenState(browser);
      rows.push(['signed out', [out.main, out.avatar, out.card?.includes('Welcome to Zarn')], [false, null, true]]);
      rows.push(['the keyring no longer holds a session', await invoke(browser, 'auth_restore'), { ok: true, value: null }]);
    } finally {
      await third.close();
    }
    assertRows(rows);
  });
});
