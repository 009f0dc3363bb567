// Talks to the program from inside its page, the only way the window tests
// reach the native side: through window.__zarnTest, which the interface's
// ipc module installs in the test-mode build. Every helper resolves with
// plain data ({ ok, value } or { ok: false, rejected }) so a test can put
// the answer in a table next to what it expected. (A top-level "error" key
// in a script's result would be read as a WebDriver failure.)

import { waitFor } from './wait.js';

// Waits for the page's test bridge and then, as a user of a fresh home
// would, waits for the splash and goes past the sign-in card as a guest
// (`gate: 'keep'` leaves both to the tests of the start itself).
export async function waitForTestBridge(browser, timeout = 30_000, { gate = 'guest' } = {}) {
  await waitFor('window.__zarnTest in the main page (is this the test-mode build with the interface?)',
    () => browser.execute(() => typeof window.__zarnTest === 'object'
      && window.__zarnTest !== null
      && typeof window.__zarnTest.invoke === 'function'), { timeout });
  if (gate === 'guest') await enterAsGuest(browser, timeout);
  return true;
}

// The start-up splash closes by itself within 3 s when no update is on offer.
export async function splashGone(browser, timeout = 15_000) {
  await waitFor('the splash to close', () => browser.execute(() => document.querySelector('.zarn-splash') === null
    && document.querySelector('.zarn-auth-screen, .zarn-main') !== null), { timeout });
}

// Clicks "Continue without an account" when the sign-in card shows, and
// waits for the main view.
export async function enterAsGuest(browser, timeout = 30_000) {
  await splashGone(browser, timeout);
  const where = await waitFor('the main view or the sign-in card', () => browser.execute(() => {
    if (document.querySelector('.zarn-main')) return 'main';
    const guest = [...document.querySelectorAll('.zarn-auth-card button')]
      .find((b) => b.textContent === 'Continue without an account' && !b.disabled);
    return guest ? 'card' : undefined;
  }), { timeout });
  if (where === 'card') {
    const guest = await browser.$('button=Continue without an account');
    await guest.click();
  }
  await waitFor('the main view', () => browser.execute(() => document.querySelector('.zarn-main') !== null), { timeout });
}

// One call, as the interface makes it. A rejection keeps its value when it is
// a string (the error text); anything else is reported as not a string, which
// no test expects.
export async function invoke(browser, command, args) {
  return browser.executeAsync((cmd, callArgs, done) => {
    const describe = (e) => (typeof e === 'string' ? e : { notAString: String(e) });
    window.__zarnTest.invoke(cmd, callArgs ?? undefined).then(
      (value) => done({ ok: true, value: value === undefined ? null : value }),
      (error) => done({ ok: false, rejected: describe(error) }),
    );
  }, command, args ?? null);
}

// Runs `body` (an async function's source taking no arguments) in the page
// and resolves with what it returns; a throw comes back as { thrown }.
export async function inPage(browser, body, ...args) {
  return browser.executeAsync(`
    const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, -1);
    Promise.resolve().then(() => (${body})(...args)).then(
      (value) => done({ value: value === undefined ? null : value }),
      (error) => done({ thrown: String(error) + (error && error.stack ? ' at ' + error.stack : '') }));
  `, ...args);
}

export async function setScriptTimeout(browser, ms) {
  await browser.setTimeout({ script: ms });
}
