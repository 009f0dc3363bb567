// The whole sign-in as a user meets it, on loopback only: the page asks for
// a sign-in, the program opens the authorize URL with the desktop's default
// https handler (a fake browser registered in a desktop configuration of the
// test's own), the fake browser follows it to a local HTTPS sign-in server,
// which redirects to "zarn://auth/callback?code=…&state=…"; the browser opens
// that link with the desktop's handler for "zarn" (our zarn.desktop), which
// starts the program a second time; the second launch hands the link over on
// the session bus, the running program exchanges the code (the server checks
// the verifier against the challenge), keeps the refresh token in the kernel
// keyring and tells the page through "auth:changed". A restore then proves
// the keyring held the token, sign-out clears it, and no log file holds any
// of the secrets.
//
// The test-mode build reads the sign-in server's settings from the file
// named by ZARN_TEST_AUTH_CONFIG; everything here is set before the program
// starts, so it inherits it, and so do the browser and the second launch.

import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage, invoke } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';
import { startSignInWorld, testClientId as clientId, testProfile as profile } from '../lib/signInServer.js';
import { waitFor } from '../lib/wait.js';

const work = mkdtempSync(join(tmpdir(), 'zarn-e2e-auth-'));

// Every file under `dir` whose path names it a log.
function logFiles(dir) {
  const found = [];
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const path = join(d, name);
      const info = statSync(path, { throwIfNoEntry: false });
      if (!info) continue;
      if (info.isDirectory()) walk(path);
      else if (/log/i.test(path.slice(dir.length))) found.push(path);
    }
  };
  walk(dir);
  return found;
}

const authEvents = (browser) => browser.execute(() => window.__authEvents ?? []);

describe('sign-in through the browser and a deep link', () => {
  let signIn;

  before(async () => {
    signIn = await startSignInWorld(work);
    Object.assign(process.env, signIn.env);
  });

  after(async () => {
    await signIn?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  const current = freshAppPerTest();

  it('signs in, restores the session from the keyring, signs out, and logs no secret', async () => {
    const { app } = current;
    const { browser } = app;
    await browser.setTimeout({ script: 60_000 });
    const listening = await inPage(browser, async () => {
      window.__authEvents = [];
      await window.__zarnTest.listen('auth:changed', (e) => { window.__authEvents.push(e.payload); });
      return true;
    });
    const rows = [['the page listens', listening, { value: true }]];

    rows.push(['auth_login answers', await invoke(browser, 'auth_login'), { ok: true, value: null }]);
    const events = await waitFor('the sign-in to complete ("auth:changed")',
      async () => { const list = await authEvents(browser); return list.length > 0 ? list : undefined; },
      { timeout: 60_000 });
    rows.push(['the event', events[0], { accessToken: `e2e-at-1-${process.pid}`, authenticated: true, profile }]);

    const authorize = signIn.seen.authorize;
    rows.push(['the browser asked for the authorize page once', authorize.length, 1]);
    rows.push(['authorize: fixed members', authorize.map((a) => [a.response_type, a.client_id, a.redirect_uri, a.scope,
      a.code_challenge_method, a.prompt]), [['code', clientId, 'zarn://auth/callback', 'openid profile email offline_access',
      'S256', 'login']]]);
    rows.push(['authorize: challenge and state lengths', authorize.map((a) => [a.code_challenge?.length, a.state?.length]),
      [[43, 22]]]);
    rows.push(['the link came through the deep-link plugin',
      await invoke(browser, 'plugin:deep-link|get_current'),
      { ok: true, value: [`zarn://auth/callback?code=${signIn.issuedCode}&state=${authorize[0]?.state}`] }]);
    rows.push(['the code exchange', signIn.seen.token[0], {
      contentType: 'application/x-www-form-urlencoded', userAgent: 'Zarn/1.0.0',
      fields: ['grant_type', 'client_id', 'code_verifier', 'code', 'redirect_uri'], grant: 'authorization_code',
      verifierMatches: true }]);

    // A restore sends the refresh token the keyring kept, and gets a new one.
    rows.push(['auth_restore', await invoke(browser, 'auth_restore'),
      { ok: true, value: { accessToken: `e2e-at-2-${process.pid}`, authenticated: true, profile } }]);
    rows.push(['the refresh grant', signIn.seen.token[1]?.grant, 'refresh_token']);
    rows.push(['restore emits nothing', (await authEvents(browser)).length, 1]);

    rows.push(['auth_logout', await invoke(browser, 'auth_logout'), { ok: true, value: null }]);
    const afterLogout = await waitFor('the signed-out event',
      async () => { const list = await authEvents(browser); return list.length > 1 ? list : undefined; });
    rows.push(['the signed-out event', afterLogout[1], { authenticated: false }]);
    rows.push(['auth_restore after sign-out', await invoke(browser, 'auth_restore'), { ok: true, value: null }]);
    rows.push(['nothing more was sent', signIn.seen.token.length, 2]);

    // No log file holds the code, the state or any token.
    const secrets = Object.entries({
      code: signIn.issuedCode, state: authorize[0]?.state, 'first access token': `e2e-at-1-${process.pid}`,
      'second access token': `e2e-at-2-${process.pid}`, 'first refresh token': `e2e-rt-1-${process.pid}`,
      'last refresh token': signIn.issued().refresh,
    }).filter(([, value]) => value);
    const logs = logFiles(app.home);
    rows.push(['the program wrote a log', logs.length > 0, true]);
    const leaks = logs.flatMap((path) => {
      const text = readFileSync(path, 'latin1');
      return secrets.filter(([, value]) => text.includes(value)).map(([name]) => `${path.slice(app.home.length)} holds the ${name}`);
    });
    rows.push(['secrets in log files', leaks, []]);
    assertRows(rows);
  });
});
