// The sign-in server and the browser of the window tests, on loopback only.
// The server checks what a real one checks: the code it issued, the client
// id, the redirect URI and a verifier whose S256 hash is the authorize
// request's challenge; a refresh grant must carry the refresh token it
// issued last, and gets a new one. The "browser" is a script registered as
// the desktop's https handler: it follows the authorize URL to its redirect
// and opens the "zarn://auth/callback?…" link it was sent to with the
// desktop's handler for "zarn" (our zarn.desktop), so the link reaches the
// program as it would from a real browser: a second launch that hands it over.

import { createHash } from 'node:crypto';
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { join } from 'node:path';
import { programPath } from './app.js';
import { listenOnLoopback, makeTestAuthority, stopServer } from './loopbackTls.js';

export const testClientId = 'E2eC1ient0123456789abcdefghijKLM';

export function base64url(buffer) {
  return Buffer.from(buffer).toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The profile every sign-in of this server yields, as the page gets it.
export const testProfile = { email: 'grace@example.test', name: 'Grace', picture: null, sub: 'u-e2e' };

function handler(state, issuedCode) {
  const tokensFor = () => {
    state.exchanges += 1;
    state.issuedRefresh = `e2e-rt-${state.exchanges}-${process.pid}`;
    const claims = base64url(JSON.stringify({ sub: testProfile.sub, email: testProfile.email, name: testProfile.name }));
    return { access_token: `e2e-at-${state.exchanges}-${process.pid}`, id_token: `eyJhbGciOiJub25lIn0.${claims}.c2ln`,
      refresh_token: state.issuedRefresh, token_type: 'Bearer' };
  };
  return (request, response) => {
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
        state.seen.authorize.push({ rawQuery: url.search, ...q });
        state.pending = { challenge: q.code_challenge };
        reply(302, undefined, { location: `zarn://auth/callback?code=${issuedCode}&state=${encodeURIComponent(q.state)}` });
        return;
      }
      if (request.method === 'POST' && url.pathname === '/oauth/token') {
        const form = new URLSearchParams(body);
        const record = { contentType: request.headers['content-type'], userAgent: request.headers['user-agent'],
          fields: [...form.keys()], grant: form.get('grant_type') };
        state.seen.token.push(record);
        if (form.get('client_id') !== testClientId) { reply(400, { error: 'invalid_client' }); return; }
        if (record.grant === 'authorization_code') {
          record.verifierMatches = state.pending !== undefined
            && base64url(createHash('sha256').update(form.get('code_verifier') ?? '').digest()) === state.pending.challenge;
          const ok = record.verifierMatches && form.get('code') === issuedCode
            && form.get('redirect_uri') === 'zarn://auth/callback';
          state.pending = undefined;
          if (ok) reply(200, tokensFor()); else reply(400, { error: 'invalid_grant' });
          return;
        }
        if (record.grant === 'refresh_token' && state.issuedRefresh && form.get('refresh_token') === state.issuedRefresh) {
          reply(200, tokensFor());
          return;
        }
        reply(400, { error: 'invalid_grant' });
        return;
      }
      reply(404, { error: 'not_found' });
    });
  };
}

// The desktop configuration in `work`: the fake browser for https and
// zarn.desktop for zarn; returns the environment that selects it.
function writeDesktopConfiguration(work, caFile) {
  const apps = join(work, 'data', 'applications');
  const config = join(work, 'config');
  mkdirSync(apps, { recursive: true });
  mkdirSync(config, { recursive: true });
  const browser = join(work, 'fake-browser.mjs');
  writeFileSync(browser, `#!${process.execPath}
import { request } from 'node:https';
import { readFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
const ca = readFileSync(${JSON.stringify(caFile)});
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
  return { XDG_DATA_DIRS: `${join(work, 'data')}:/usr/local/share:/usr/share`, XDG_CONFIG_DIRS: config };
}

// Everything a sign-in test needs in `work`: the server (started), the
// browser, and `env`, the program's environment that points at both (the
// test-mode build reads the server's settings from ZARN_TEST_AUTH_CONFIG).
export async function startSignInWorld(work, { keyringService = `zarn-e2e-${process.pid}`, issuedCode = `e2e-code-${process.pid}-Zq7` } = {}) {
  const tls = makeTestAuthority(work);
  const state = { seen: { authorize: [], token: [] }, pending: undefined, issuedRefresh: undefined, exchanges: 0 };
  const server = createServer(tls.serverOptions, handler(state, issuedCode));
  const port = await listenOnLoopback(server);
  const configFile = join(work, 'auth.json');
  writeFileSync(configFile, JSON.stringify({
    host: `127.0.0.1:${port}`, client_id: testClientId, ca_file: tls.caFile, keyring_service: keyringService,
  }));
  const env = { ZARN_TEST_AUTH_CONFIG: configFile, ...writeDesktopConfiguration(work, tls.caFile) };
  let running = true;
  return {
    env, port, issuedCode, seen: state.seen,
    issued: () => ({ exchanges: state.exchanges, refresh: state.issuedRefresh }),
    // The server goes away (connections refused from now on).
    async stop() {
      if (!running) return;
      running = false;
      await stopServer(server);
    },
  };
}
