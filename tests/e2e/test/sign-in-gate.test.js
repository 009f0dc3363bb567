// The sign-in gate as a user of a fresh home meets it in a build without a
// sign-in server (development and CI): "Sign in →" says at the click that
// sign-in is not configured, "Continue without an account" opens the main
// view whose title bar offers "SIGN IN", which says the same, and the next
// launch on the same home goes straight to the main view.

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
  accountMenu: document.querySelector('.zarn-account')?.innerText.trim() ?? null,
  alert: document.querySelector('.zarn-auth-error')?.textContent ?? null,
  toasts: [...document.querySelectorAll('.zarn-toasts > *')].map((t) => t.textContent),
}));

const NOT_CONFIGURED = 'Sign-in is not configured in this build.';

// What a click on `selector` shows, and whether it came within two seconds
// (no browser to wait for; a sign-in waits up to two minutes for one).
async function answerOfClick(browser, selector, read) {
  await (await browser.$(selector)).click();
  const clicked = Date.now();
  const answer = await waitFor('the answer of the click', async () => (await read()) ?? undefined, { timeout: 5_000 });
  return { answer, soon: Date.now() - clicked < 2_000 };
}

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
        await savePicture(first, 'sign-in-card.png');
        const card = await screenState(first.browser);
        rows.push(['the card', card.card?.includes('Welcome to Zarn') && card.card.includes('OSTREL NET'), true]);
        rows.push(['no main view behind the card', card.main, false]);
        const primary = await first.browser.$('.zarn-auth-primary');
        rows.push(['"Sign in →" can be pressed', [await primary.getText(), await primary.isEnabled()], ['Sign in →', true]]);
        rows.push(['"Sign in →" says at once that it cannot sign in',
          await answerOfClick(first.browser, '.zarn-auth-primary', async () => (await screenState(first.browser)).alert),
          { answer: NOT_CONFIGURED, soon: true }]);
        await savePicture(first, 'sign-in-card-not-configured.png');
        await guest.click();
        await waitFor('the main view', () => first.browser.execute(() => document.querySelector('.zarn-main') !== null));
        const inside = await screenState(first.browser);
        rows.push(['after "Continue without an account"', [inside.card, inside.main, inside.accountMenu], [null, true, 'SIGN IN']]);
        await dismissWelcome(first.browser);
        rows.push(['the guest "SIGN IN" says at once that it cannot sign in',
          await answerOfClick(first.browser, '.zarn-account-signin',
            async () => ((await screenState(first.browser)).toasts.some((t) => t.includes(NOT_CONFIGURED)) ? NOT_CONFIGURED : undefined)),
          { answer: NOT_CONFIGURED, soon: true }]);
        rows.push(['and stays offered', (await screenState(first.browser)).accountMenu, 'SIGN IN']);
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
        rows.push(['the next launch goes straight in', [state.card, state.main, state.accountMenu], [null, true, 'SIGN IN']]);
        assertRows(rows);
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
