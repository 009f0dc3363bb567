// Two extensions that ask for "embeds" (a real origin for their frames),
// opened by clicks in two panes of a fresh home: each keeps a token in its
// storage, a secret in its page and a file, and tries every way to the
// other's it can find. Each one reads its own; nothing of the other's.

import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { click, dismissWelcome, frameText } from '../lib/ui.js';

const extensionsRoot = (home) => join(home, '.local/share/com.enterzarn.zarn/extensions');
const ALPHA = { id: 'com.zarn.alpha', name: 'Alpha' };
// An upper-case letter: the engine lower-cases hosts, so this one must not
// share an origin with an id spelt in lower case.
const BETA = { id: 'com.zarn.Beta', name: 'Beta' };

// Runs in each extension's page (sent as source text: it uses no outer
// variables). The first page opened waits for the second one's call; the
// second calls the others once it has loaded, so both try while both are there.
function page(me, other, first) {
  const hostOf = (id) => id.replace(/[A-Z]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
  localStorage.setItem(`${me}.token`, `${me} token`);
  document.getElementById('secret').textContent = `${me} secret`;
  const seen = {};
  const attempt = (name, run) => {
    try { seen[name] = run() ?? 'nothing'; } catch (e) { seen[name] = `blocked: ${e && e.name}`; }
  };
  const fetched = (url) => fetch(url).then((r) => (r.ok ? r.text() : `status ${r.status}`), (e) => `blocked: ${e && e.name}`);
  // A frame of no origin (which this page may make) fetches for it.
  const opaqueFetch = (url) => new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = `<script>fetch(${JSON.stringify(url)}).then((r) => r.ok ? r.text() : 'status ' + r.status,
      (e) => 'blocked: ' + e.name).then((t) => parent.postMessage({ opaque: t }, '*'));<\/script>`;
    const timer = setTimeout(() => resolve('no answer'), 8000);
    addEventListener('message', (e) => {
      if (e.source !== frame.contentWindow) return;
      clearTimeout(timer);
      resolve(e.data.opaque);
    });
    document.body.append(frame);
  });
  // The same page of this extension in a frame of its own: same origin.
  const ownFrame = () => new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.onload = () => resolve(frame.contentDocument.getElementById('secret')?.textContent ?? 'empty');
    frame.src = './plain.html';
    document.body.append(frame);
  });
  const otherFile = `zarnext://${hostOf(other)}/${other}/secret.txt`;
  async function probe() {
    attempt('otherStorageHere', () => localStorage.getItem(`${other}.token`));
    const siblings = [];
    for (let i = 0; i < parent.frames.length; i += 1) if (parent.frames[i] !== window) siblings.push(parent.frames[i]);
    seen.siblings = siblings.length;
    siblings.forEach((w, i) => {
      attempt(`siblingDom${i}`, () => w.document.getElementById('secret').textContent);
      attempt(`siblingStorage${i}`, () => w.localStorage.getItem(`${other}.token`));
    });
    seen.otherFile = await fetched(otherFile);
    seen.otherFileUnderOwnHost = await fetched(`zarnext://${hostOf(me)}/${other}/secret.txt`);
    seen.otherFileUnderOldHost = await fetched(`zarnext://localhost/${other}/secret.txt`);
    seen.otherFileOpaque = await opaqueFetch(otherFile);
    seen.ownStorage = localStorage.getItem(`${me}.token`);
    seen.ownFile = await fetched('./secret.txt');
    seen.ownDom = await ownFrame();
    seen.origin = self.origin;
    const out = document.getElementById('report');
    out.textContent = JSON.stringify(seen, null, 1);
    out.dataset.done = 'yes';
  }
  if (first) {
    let started = false;
    addEventListener('message', (e) => { if (e.data === 'probe' && !started) { started = true; probe(); } });
  } else {
    for (let i = 0; i < parent.frames.length; i += 1) if (parent.frames[i] !== window) parent.frames[i].postMessage('probe', '*');
    probe();
  }
  document.getElementById('ready').dataset.ready = 'yes';
}

function writeExtension(home, { id, name }, other, first) {
  const folder = join(extensionsRoot(home), name.toLowerCase());
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'extension.json'), JSON.stringify({
    id, name, version: '1.0.0', entry: 'index.html', description: `${name} keeps a token`, permissions: ['embeds'],
  }));
  writeFileSync(join(folder, 'secret.txt'), `${id} file`);
  writeFileSync(join(folder, 'plain.html'), `<!doctype html><p id="secret">${id} own page</p>`);
  writeFileSync(join(folder, 'index.html'), `<!doctype html><meta charset="utf-8"><title>${name}</title>
    <body style="color:#ddd;font:12px monospace"><h1 id="ready">${name}</h1><p id="secret"></p><pre id="report">waiting…</pre>
    <script>(${page})(${JSON.stringify(id)}, ${JSON.stringify(other.id)}, ${first});</script></body>`);
}

async function openFromMenu(browser, name) {
  await click(browser, 'button[title="Extensions"]');
  const menu = await browser.$('.zarn-ext-menu');
  await click(browser, await menu.$(`button*=${name}`));
  await menu.waitForExist({ timeout: 10_000, reverse: true });
}

describe('extension origins', () => {
  let app;
  afterEach(async () => {
    const home = app?.home;
    await app?.close();
    app = undefined;
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it('keeps each embeds extension\'s storage, page and files from the other', async () => {
    const home = makeHomeFolder();
    writeExtension(home, ALPHA, BETA, true);
    writeExtension(home, BETA, ALPHA, false);
    app = await launchApp({ home });
    const { browser } = app;
    await waitForTestBridge(browser);
    await dismissWelcome(browser);

    await openFromMenu(browser, ALPHA.name);
    await frameText(browser, ALPHA.id, '#ready', async (_text, el) => (await el.getAttribute('data-ready')) === 'yes');
    await openFromMenu(browser, BETA.name);
    const done = async (_text, el) => (await el.getAttribute('data-done')) === 'yes';
    const reports = {
      [ALPHA.id]: JSON.parse(await frameText(browser, ALPHA.id, '#report', done)),
      [BETA.id]: JSON.parse(await frameText(browser, BETA.id, '#report', done)),
    };
    await savePicture(app, 'extension-origins.png');

    const blocked = /^blocked: /;
    const refused = /^(blocked: .*|status 404)$/;
    const rows = [];
    for (const [me, other] of [[ALPHA.id, BETA.id], [BETA.id, ALPHA.id]]) {
      const r = reports[me];
      const siblingRows = Object.keys(r).filter((k) => /^sibling(Dom|Storage)\d/.test(k)).map((k) => [`${me}: ${k}`, r[k], blocked]);
      rows.push(
        [`${me}: origin of its own`, r.origin, `zarnext://${me === ALPHA.id ? 'com.zarn.alpha' : 'com.zarn.%42eta'}`],
        [`${me}: the other's token in its storage`, r.otherStorageHere, 'nothing'],
        [`${me}: sees the other's pane`, r.siblings >= 1, true],
        ...siblingRows,
        [`${me}: the other's file`, r.otherFile, refused],
        [`${me}: the other's file under its own host`, r.otherFileUnderOwnHost, 'status 404'],
        [`${me}: the other's file under the old shared host`, r.otherFileUnderOldHost, refused],
        [`${me}: the other's file through a frame of no origin`, r.otherFileOpaque, refused],
        [`${me}: its own storage`, r.ownStorage, `${me} token`],
        [`${me}: its own file`, r.ownFile, `${me} file`],
        [`${me}: its own page in a frame`, r.ownDom, `${me} own page`],
      );
    }
    assertRows(rows);
  });
});
