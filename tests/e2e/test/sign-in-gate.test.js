// The sign-in gate as a user of a fresh home meets it in a build without a
// sign-in server (development and CI): the card says sign-in is not
// configured, "Continue without an account" opens the main view, and the
// next launch on the same home goes straight to the main view.

import { rmSync } from 'node:fs';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { splashGone, waitForTestBridge } from '../lib/page.js';
import { waitForExit } from '../lib/processes.js';
import { savePicture } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const screenState = (browser) => browser.execute(() => ({
  card: document.querySelector('.zarn-auth-card')?.innerText ?? null,
  main: document.querySelector('.zarn-main') !== null,
  accountMenu: document.querySelector('.zarn-account')?.innerText ?? null,
}));

describe('sign-in gate', () => {
  it('opens as a guest from a fresh home, and again after a restart without asking', async () => {
    const home = makeHomeFolder();
    try {
      const first = await launchApp({ home });
      const rows = [];
      try {
        await waitForTestBridge(first.browser, 30_000, { gate: 'keep' });
        await splashGone(first.browser);
        const guest = await first.browser.$('button=Continue without an account');
        await guest.waitForClickable({ timeout: 20_000 });
        await waitFor('the note that sign-in is not configured', () => first.browser.execute(
          () => document.querySelector('.zarn-auth-note')?.textContent ?? undefined));
        await savePicture(first, 'sign-in-card.png');
        const card = await screenState(first.browser);
        rows.push(['the card', card.card?.includes('Welcome to Zarn') && card.card.includes('OSTREL NET'), true]);
        rows.push(['says sign-in is not configured', card.card?.includes('Sign-in is not configured in this build'), true]);
        rows.push(['no main view behind the card', card.main, false]);
        rows.push(['Sign in cannot be pressed', await (await first.browser.$('.zarn-auth-primary')).isEnabled(), false]);
        await guest.click();
        await waitFor('the main view', () => first.browser.execute(() => document.querySelector('.zarn-main') !== null));
        rows.push(['after "Continue without an account"', await screenState(first.browser), { card: null, main: true, accountMenu: null }]);
        await dismissWelcome(first.browser);
        const close = await first.browser.$('.zarn-window-buttons button[title="Close"]');
        await close.click();
        await waitForExit(first.pid, 'the program after Close', 15_000);
      } finally {
        await first.close();
      }

      const second = await launchApp({ home });
      try {
        await waitForTestBridge(second.browser, 30_000, { gate: 'keep' });
        await waitFor('the main view', () => second.browser.execute(() => document.querySelector('.zarn-main') !== null));
        const state = await screenState(second.browser);
        rows.push(['the next launch goes straight in', state, { card: null, main: true, accountMenu: null }]);
        assertRows(rows);
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
