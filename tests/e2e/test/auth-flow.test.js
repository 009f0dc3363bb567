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

import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { programPath } from '../lib/app.js';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage, invoke } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';

const clientId = 'E2eC1ient0123456789abcdefghijKLM';
const issuedCode = `e2e-code-${process.pid}-Zq7`;
const work = mkdtempSync(join(tmpdir(), 'zarn-e2e-auth-'));
const keyringService = `zarn-e2e-${process.pid}`;

function base64url(buffer) {
  return Buffer.from(buffer).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// A certificate authority of this run and a server certificate for 127.0.0.1.
function makeCertificates() {
  const run = (...args) => execFileSync('openssl', args, { cwd: work, stdio: ['ignore', 'ignore', 'pipe'] });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run('req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2', '-subj', '/CN=zarn e2e test authority',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign');
  run('req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1');
  writeFileSync(join(work, 'server.ext'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n');
  run('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'server.pem',
    '-days', '2', '-extfile', 'server.ext');
}

// The sign-in server: records what it was asked and checks what a real one checks.
function startSignInServer() {
  const seen = { authorize: [], token: [] };
  let pending;  // { challenge } of the authorize request the code belongs to
  let issuedRefresh;
  let exchanges = 0;
  const tokensFor = () => {
    exchanges += 1;
    issuedRefresh = `e2e-rt-${exchanges}-${process.pid}`;
    const claims = base64url(JSON.stringify({ sub: 'u-e2e', email: 'grace@example.test', name: 'Grace' }));
    return { access_token: `e2e-at-${exchanges}-${process.pid}`, id_token: `eyJhbGciOiJub25lIn0.${claims}.c2ln`,
      refresh_token: issuedRefresh, token_type: 'Bearer' };
  };
  const server = createServer({ key: readFileSync(join(work, 'server.key')), cert: readFileSync(join(work, 'server.pem')) },
    (request, response) => {
      const url = new URL(request.url, 'https://127.0.0.1');
      let body = '';
      request.on('data', (chunk) => { body += chunk; });
      request.on('end', () => {
        const reply = (status, value, headers = {}) => {
          response.writeHead(status, { 'content-type': 'application/json', ...headers });
          response.end(value === undefined ? '' : JSON.stringify(value));
        };
        if (request.method === 'GET' && url.pathname === '/authorize') {
          const q = Object.fromEntries(url.searchParams);
          seen.authorize.push({ rawQuery: url.search, ...q });
          pending = { challenge: q.code_challenge };
          reply(302, undefined, { location: `zarn://auth/callback?code=${issuedCode}&state=${encodeURIComponent(q.state)}` });
          return;
        }
        if (request.method === 'POST' && url.pathname === '/oauth/token') {
          const form = new URLSearchParams(body);
          const record = { contentType: request.headers['content-type'], userAgent: request.headers['user-agent'],
            fields: [...form.keys()], grant: form.get('grant_type') };
          seen.token.push(record);
          if (form.get('client_id') !== clientId) { reply(400, { error: 'invalid_client' }); return; }
          if (record.grant === 'authorization_code') {
            record.verifierMatches = pending !== undefined
              && base64url(createHash('sha256').update(form.get('code_verifier') ?? '').digest()) === pending.challenge;
            const ok = record.verifierMatches && form.get('code') === issuedCode
              && form.get('redirect_uri') === 'zarn://auth/callback';
            pending = undefined;
            if (ok) reply(200, tokensFor()); else reply(400, { error: 'invalid_grant' });
            return;
          }
          if (record.grant === 'refresh_token' && issuedRefresh && form.get('refresh_token') === issuedRefresh) {
            reply(200, tokensFor());
            return;
          }
          reply(400, { error: 'invalid_grant' });
          return;
        }
        reply(404, { error: 'not_found' });
      });
    });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ server, seen, port: server.address().port,
      issued: () => ({ exchanges, refresh: issuedRefresh }) }));
  });
}

// The desktop configuration: a fake browser for https, zarn.desktop for zarn.
function writeDesktopConfiguration() {
  const apps = join(work, 'data', 'applications');
  const config = join(work, 'config');
  mkdirSync(apps, { recursive: true });
  mkdirSync(config, { recursive: true });
  const browser = join(work, 'fake-browser.mjs');
  // It follows the authorize URL to its redirect, as a browser would, and
  // opens the link it was sent to with the desktop's handler.
  writeFileSync(browser, `#!${process.execPath}
import { request } from 'node:https';
import { readFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
const ca = readFileSync(${JSON.stringify(join(work, 'ca.pem'))});
request(process.argv[2], { ca }, (response) => {
  response.resume();
  const location = response.headers.location;
  if (response.statusCode !== 302 || !location) process.exit(3);
  spawn('gio', ['open', location], { stdio: 'ignore' }).on('exit', (code) => process.exit(code ?? 4));
}).on('error', () => process.exit(2)).end();
`);
  chmodSync(browser, 0o755);
  const entry = (name, exec, scheme) => writeFileSync(join(apps, name),
    `[Desktop Entry]\nType=Application\nName=${name}\nExec=${exec} %u\nMimeType=x-scheme-handler/${scheme};\nNoDisplay=true\n`);
  entry('zarn-e2e-browser.desktop', `"${browser}"`, 'https');
  entry('zarn.desktop', `"${programPath()}"`, 'zarn');
  writeFileSync(join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=zarn-e2e-browser.desktop\nx-scheme-handler/zarn=zarn.desktop\n');
  process.env.XDG_DATA_DIRS = `${join(work, 'data')}:/usr/local/share:/usr/share`;
  process.env.XDG_CONFIG_DIRS = config;
}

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
  process.env.ZARN_TEST_AUTH_CONFIG = join(work, 'auth.json');

  before(async () => {
    makeCertificates();
    signIn = await startSignInServer();
    writeFileSync(process.env.ZARN_TEST_AUTH_CONFIG, JSON.stringify({
      host: `127.0.0.1:${signIn.port}`, client_id: clientId, ca_file: join(work, 'ca.pem'), keyring_service: keyringService,
    }));
    writeDesktopConfiguration();
  });

  after(async () => {
    await new Promise((resolve) => (signIn ? signIn.server.close(resolve) : resolve()));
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
    const profile = { email: 'grace@example.test', name: 'Grace', picture: null, sub: 'u-e2e' };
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
      { ok: true, value: [`zarn://auth/callback?code=${issuedCode}&state=${authorize[0]?.state}`] }]);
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
      code: issuedCode, state: authorize[0]?.state, 'first access token': `e2e-at-1-${process.pid}`,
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
