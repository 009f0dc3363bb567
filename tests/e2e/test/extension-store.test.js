// Extensions from a fresh home, by clicks and keys: an extension in the
// user folder is listed in the status bar's popup and opens in a pane that
// shows its page (a probe that tries every way to the native side it can
// find and reports what it got); the catalog browser installs a real ZIP
// from a loopback catalog, refuses one with a wrong checksum, updates to a
// newer version and removes it again.

import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { listenOnLoopback, makeTestAuthority, stopServer } from '../lib/loopbackTls.js';
import { inPage, waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { click, dismissWelcome, frameText } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { zipOf } from '../lib/zip.js';

const extensionsRoot = (home) => join(home, '.local/share/com.enterzarn.zarn/extensions');

// Runs inside the extension's frame (sent as source text, so it uses no
// outer variables): every way toward the native side or the main page it
// can think of, each with what came of it.
function probe() {
  const seen = {};
  const attempt = (name, run) => {
    try { seen[name] = run(); } catch (e) { seen[name] = `blocked: ${e && e.name}`; }
  };
  attempt('ownBridge', () => typeof window.__zarnIpc);
  attempt('ownTestBridge', () => typeof window.__zarnTest);
  attempt('parentBridge', () => typeof parent.__zarnIpc);
  attempt('topTestBridge', () => typeof top.__zarnTest);
  attempt('parentDelivery', () => typeof parent.__zarnIpcDeliver);
  attempt('parentDocument', () => parent.document.title);
  attempt('origin', () => self.origin);
  attempt('appStorageKeys', () => Object.keys(localStorage).filter((k) => k.startsWith('zarnholt')).length);
  attempt('popup', () => (window.open('zarn-app://localhost/') === null ? 'refused' : 'opened'));
  attempt('topNavigation', () => { top.location.href = 'zarn-app://localhost/?from-extension'; return 'asked'; });

  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zarnIpc;
  seen.handler = typeof handler;
  const post = (message) => new Promise((resolve) => {
    if (!handler) return resolve('no handler');
    let answer;
    try { answer = handler.postMessage(message); } catch (e) { return resolve('threw'); }
    if (!answer || typeof answer.then !== 'function') return resolve('no answer');
    // The refusal comes at once; the wait only bounds a broken handler.
    const timer = setTimeout(() => resolve('no answer'), 10000);
    answer.then((text) => {
      clearTimeout(timer);
      let reply;
      try { reply = JSON.parse(text); } catch (e) { reply = text; }
      resolve(Array.isArray(reply) && reply[0] === false ? `refused: ${reply[1]}` : `RESULT ${JSON.stringify(reply)}`);
    }, () => { clearTimeout(timer); resolve('rejected'); });
  });
  // The bridge's own call shape: without a key, with guessed keys, and a
  // call replayed with the page and sequence numbers the app's first calls use.
  const spawn = JSON.stringify({ id: 'x', shell: 'sh', cols: 80, rows: 24 });
  const posts = [
    { p: 'page', s: 0, c: 'pty_spawn', a: spawn },
    { k: '', p: 'page', s: 0, c: 'list_extensions', a: '{}' },
    { k: '0'.repeat(64), p: 'page', s: 0, c: 'ext_remove', a: '{"id":"com.zarn.probe"}' },
    { k: 'f'.repeat(32), p: 'f'.repeat(32), s: 1, c: 'open_extensions_dir', a: '{}' },
    'pty_list',
  ];
  const fetched = (url) => fetch(url).then((r) => `status ${r.status}`, (e) => `blocked: ${e && e.name}`);
  const nestedApp = () => new Promise((resolve) => {
    const frame = document.createElement('iframe');
    const timer = setTimeout(() => resolve('no load'), 5000);
    frame.onload = () => {
      clearTimeout(timer);
      try { resolve(typeof frame.contentWindow.__zarnIpc); } catch (e) { resolve(`blocked: ${e && e.name}`); }
    };
    frame.src = 'zarn-app://localhost/';
    document.body.append(frame);
  });
  Promise.all([Promise.all(posts.map(post)), fetched('zarn-app://localhost/index.html'), nestedApp()]).then(([replies, app, nested]) => {
    seen.posts = replies;
    seen.appScheme = app;
    seen.nestedAppBridge = nested;
    const out = document.getElementById('report');
    out.textContent = JSON.stringify(seen, null, 1);
    out.dataset.done = 'yes';
  });
}

function writeProbe(home) {
  const folder = join(extensionsRoot(home), 'probe');
  mkdirSync(folder, { recursive: true });
  // "embeds" gives the frame a real origin: the strongest sandbox case.
  writeFileSync(join(folder, 'extension.json'), JSON.stringify({
    id: 'com.zarn.probe', name: 'Probe', version: '1.0.0', entry: 'index.html', description: 'Looks for a way out', permissions: ['embeds'],
  }));
  writeFileSync(join(folder, 'index.html'), `<!doctype html><meta charset="utf-8"><title>Probe</title>
    <body style="color:#ddd;font:13px monospace"><h1 id="heading">Probe extension</h1><pre id="report">running…</pre>
    <script>(${probe})();</script></body>`);
  // A sample extension: never in the popup.
  const sample = join(extensionsRoot(home), 'hello');
  mkdirSync(sample, { recursive: true });
  writeFileSync(join(sample, 'extension.json'), JSON.stringify({ id: 'com.example.hello', name: 'Hello Sample', version: '1.0.0', entry: 'index.html' }));
  writeFileSync(join(sample, 'index.html'), '<!doctype html><p>hello</p>');
}

// Two desktop apps: a clock whose page asks for a taller panel, and the
// media-player extension, whose page answers the host's layout messages
// with its audio state.
function writeDesktopApps(home) {
  const write = (folder, manifest, page) => {
    const dir = join(extensionsRoot(home), folder);
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'extension.json'), JSON.stringify({ version: '1.0.0', entry: 'index.html', surfaces: ['desktop.dock'], ...manifest }));
    writeFileSync(join(dir, 'index.html'), `<!doctype html><meta charset="utf-8"><body style="color:#ddd;background:#123">${page}</body>`);
  };
  write('clock', { id: 'com.zarn.clock', name: 'Clock', description: 'Tells the time', panel: { width: 300, height: 200 } },
    `<h1 id="heading">Clock</h1><script>parent.postMessage({ type: 'request-resize', height: 5000 }, '*');</script>`);
  write('player', { id: 'com.enterzarn.nimbrel', name: 'Nimbrel' },
    `<p id="mode">no mode yet</p><script>
      addEventListener('message', (e) => {
        if (!e.data || e.data.target !== 'nimbrel' || e.data.cmd !== 'mode') return;
        document.getElementById('mode').textContent = 'mode ' + e.data.value;
        parent.postMessage({ source: 'nimbrel', type: 'audio-state', playing: true, count: 1 }, '*');
      });
    </script>`);
}

const notesArchive = (version) => zipOf({
  'extension.json': JSON.stringify({ id: 'com.zarn.notes', name: 'Notes', version, entry: 'index.html', description: 'Quick notes' }),
  'index.html': `<!doctype html><meta charset="utf-8"><body style="color:#ddd"><h1 id="heading">Notes ${version}</h1></body>`,
});

// The loopback catalog over https: index.json plus the archives it names.
// The test-mode program trusts its authority through ZARN_EXTENSION_CA_FILE.
async function startCatalog() {
  const files = new Map();
  const work = mkdtempSync(join(tmpdir(), 'zarn-e2e-catalog-'));
  const tls = makeTestAuthority(work);
  const server = createServer(tls.serverOptions, (request, response) => {
    const body = files.get(new URL(request.url, 'http://x').pathname);
    if (!body) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { 'content-type': request.url.endsWith('.json') ? 'application/json' : 'application/zip' });
    response.end(body);
  });
  const base = `https://127.0.0.1:${await listenOnLoopback(server)}`;
  const catalog = {
    base,
    caFile: tls.caFile,
    url: `${base}/index.json`,
    // Serves the given notes version, and a broken entry whose digest is wrong.
    publish(notesVersion) {
      const notes = notesArchive(notesVersion);
      files.set(`/notes-${notesVersion}.zip`, notes);
      const broken = zipOf({
        'extension.json': JSON.stringify({ id: 'com.zarn.broken', name: 'Broken', version: '1.0.0', entry: 'index.html' }),
        'index.html': '<p>never installed</p>',
      });
      files.set('/broken.zip', broken);
      files.set('/index.json', JSON.stringify({
        extensions: [
          { id: 'com.zarn.notes', name: 'Notes', version: notesVersion, author: 'Zarn', description: 'Quick notes', size: notes.length,
            url: `${base}/notes-${notesVersion}.zip`, sha256: createHash('sha256').update(notes).digest('hex') },
          { id: 'com.zarn.broken', name: 'Broken', version: '1.0.0', description: 'Its checksum is wrong', permissions: ['clipboard'],
            url: `${base}/broken.zip`, sha256: createHash('sha256').update('something else').digest('hex') },
        ],
      }));
    },
    close: async () => {
      await stopServer(server);
      rmSync(work, { recursive: true, force: true });
    },
  };
  catalog.publish('1.0.0');
  return catalog;
}

const card = (browser, id) => browser.$(`.zarn-ext-card[data-ext-id="${id}"]`);

describe('extensions', () => {
  let catalog;
  let app;
  before(async () => { catalog = await startCatalog(); });
  after(() => catalog?.close());
  afterEach(async () => {
    const home = app?.home;
    await app?.close();
    app = undefined;
    if (home) rmSync(home, { recursive: true, force: true });
  });

  async function start(prepare = () => {}) {
    const home = makeHomeFolder();
    prepare(home);
    app = await launchApp({ home, env: { ZARN_EXTENSION_CATALOG_URL: catalog.url, ZARN_EXTENSION_CA_FILE: catalog.caFile } });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    return app;
  }

  it('opens an extension of the user folder in a pane, and its page reaches nothing of the program', async () => {
    const { browser } = await start(writeProbe);
    await inPage(browser, () => { window.__zarnBeforeProbe = true; });
    await click(browser, 'button[title="Extensions"]');
    const menu = await browser.$('.zarn-ext-menu');
    await menu.waitForExist({ timeout: 10_000 });
    const item = await menu.$('button*=Probe');
    await item.waitForClickable({ timeout: 15_000 });
    const menuText = await menu.getProperty('textContent');
    await savePicture(app, 'extension-menu.png');
    await click(browser, item);
    await menu.waitForExist({ timeout: 10_000, reverse: true });

    const report = JSON.parse(await frameText(browser, 'com.zarn.probe', '#report', (_text, el) => el.getAttribute('data-done')));
    await savePicture(app, 'extension-pane.png');
    const main = await inPage(browser, () => ({ protocol: location.protocol, kept: window.__zarnBeforeProbe === true, title: document.title }));
    // The app page the probe framed is of the app's origin, so the main page can look into it: it must not have started.
    const nested = await inPage(browser, () => {
      const inner = document.querySelector('iframe.zarn-ext-frame').contentWindow.frames[0];
      try { return { started: inner.document.querySelector('.zarn-main') !== null || inner.document.querySelector('#root')?.childElementCount > 0 }; } catch (e) { return { started: `unreadable: ${e.name}` }; }
    });
    const frameAttrs = await browser.$('iframe.zarn-ext-frame').getAttribute('sandbox');
    const blocked = /^blocked: /;
    assertRows([
      ['popup lists the user extension', /Probe/.test(menuText), true],
      ['popup leaves the sample out', /Hello Sample/.test(menuText), false],
      ['frame sandbox', frameAttrs, 'allow-scripts allow-same-origin'],
      ['page ran in the pane, in its own origin', report.origin, 'zarnext://com.zarn.probe'],
      ['main page origin is the app, not the extension scheme', main.value.protocol, 'zarn-app:'],
      ['own bridge', report.ownBridge, 'undefined'],
      ['own test bridge', report.ownTestBridge, 'undefined'],
      ['main page bridge', report.parentBridge, blocked],
      ['main page test bridge', report.topTestBridge, blocked],
      ['main page delivery entry', report.parentDelivery, blocked],
      ['main page document', report.parentDocument, blocked],
      ['app storage', report.appStorageKeys, 0],
      ['popup window', report.popup, 'refused'],
      ['top navigation refused or ignored', report.topNavigation, /^(blocked: .*|asked)$/],
      ['main page stayed where it was', main.value.kept, true],
      ['app scheme fetch', report.appScheme, blocked],
      ['app page nested in the extension has a bridge', report.nestedAppBridge, /^(undefined|blocked: .*|no load)$/],
      ['app page nested in the extension started the interface', nested.value?.started, false],
      // Every forged post is refused by the handler: silence or a late
      // answer is no refusal.
      ...report.posts.map((reply, i) => [`forged post ${i}`, reply, report.handler === 'undefined' ? 'no handler' : 'refused: IPC message refused']),
    ]);
    // The refused ext_remove left the extension where it was.
    assertRows([['probe still installed', existsSync(join(extensionsRoot(app.home), 'probe', 'extension.json')), true]]);
  });

  it('installs from the catalog, refuses a wrong checksum, updates, opens and removes', async () => {
    const { browser, home } = await start();
    await click(browser, 'button[title="Extensions"]');
    await click(browser, await browser.$('.zarn-ext-menu').$('button*=Get extensions'));
    await (await browser.$('.zarn-ext-browser')).waitForExist({ timeout: 10_000 });
    await (await card(browser, 'com.zarn.notes')).waitForExist({ timeout: 20_000 });

    // A wrong checksum: the error under its card, nothing on disk.
    await click(browser, await (await card(browser, 'com.zarn.broken')).$('button=Install'));
    const brokenError = await (await card(browser, 'com.zarn.broken')).$('.zarn-ext-error');
    await brokenError.waitForExist({ timeout: 20_000 });
    const errorText = await brokenError.getText();
    await (await (await card(browser, 'com.zarn.broken')).$('button=Install')).waitForClickable({ timeout: 10_000 });

    await click(browser, await (await card(browser, 'com.zarn.notes')).$('button=Install'));
    const remove = await (await card(browser, 'com.zarn.notes')).$('button=Remove');
    await remove.waitForClickable({ timeout: 30_000 });
    await savePicture(app, 'extension-browser.png');
    const installedText = await (await card(browser, 'com.zarn.notes')).getText();
    const installedTab = await browser.$('[role="tab"]*=Installed');
    const installedTabText = await installedTab.getText();
    const onDisk = readdirSync(extensionsRoot(home)).sort();
    const manifest = JSON.parse(readFileSync(join(extensionsRoot(home), 'com.zarn.notes', 'extension.json'), 'utf8'));

    // Open it from the Installed tab.
    await click(browser, installedTab);
    await click(browser, await (await browser.$('.zarn-ext-row[data-ext-id="com.zarn.notes"]')).$('button=Open'));
    await (await browser.$('.zarn-ext-browser')).waitForExist({ timeout: 10_000, reverse: true });
    const firstPage = await frameText(browser, 'com.zarn.notes', '#heading');

    // A newer version in the catalog: the refresh shows it, the update installs it, the pane follows.
    catalog.publish('1.1.0');
    await click(browser, 'button[title="Extensions"]');
    await click(browser, await browser.$('.zarn-ext-menu').$('button*=Get extensions'));
    await click(browser, 'button[title="Refresh catalog"]');
    const update = await (await card(browser, 'com.zarn.notes')).$('button=Update ▲');
    await update.waitForClickable({ timeout: 20_000 });
    const badge = await (await browser.$('[role="tab"]*=Installed')).getText();
    await click(browser, update);
    await (await (await card(browser, 'com.zarn.notes')).$('button=Remove')).waitForClickable({ timeout: 30_000 });
    await browser.keys('Escape');
    await (await browser.$('.zarn-ext-browser')).waitForExist({ timeout: 10_000, reverse: true });
    const updatedPage = await frameText(browser, 'com.zarn.notes', '#heading', (text) => text === 'Notes 1.1.0');

    // Remove: the card offers the install again, the folder is gone, the pane says so.
    await click(browser, 'button[title="Extensions"]');
    await click(browser, await browser.$('.zarn-ext-menu').$('button*=Get extensions'));
    await click(browser, await (await card(browser, 'com.zarn.notes')).$('button=Remove'));
    await (await (await card(browser, 'com.zarn.notes')).$('button=Install')).waitForClickable({ timeout: 20_000 });
    await browser.keys('Escape');
    const paneText = await waitFor('the pane to say the extension is gone', async () => {
      const el = await browser.$('.zarn-ext-missing');
      return (await el.isExisting()) ? el.getText() : false;
    });
    await savePicture(app, 'extension-removed.png');

    assertRows([
      ['checksum error shown', errorText, /^checksum mismatch — refusing to install \(expected [0-9a-f]{64}, got [0-9a-f]{64}\)$/],
      ['installed card', installedText, /✓ Installed/],
      ['installed tab count', installedTabText, 'Installed · 1'],
      ['on disk after installs', onDisk.filter((n) => !n.startsWith('.')), ['com.zarn.notes']],
      ['nothing left of the refused install', onDisk.some((n) => n.includes('broken')), false],
      ['installed manifest', manifest.version, '1.0.0'],
      ['opened page', firstPage, 'Notes 1.0.0'],
      ['update badge', badge, /^Installed · 1\s*1▲$/],
      ['updated page', updatedPage, 'Notes 1.1.0'],
      ['folder after removal', existsSync(join(extensionsRoot(home), 'com.zarn.notes')), false],
      ['pane after removal', paneText, 'Extension “com.zarn.notes” isn’t installed or didn’t load.'],
    ]);
  });

  it('gives desktop mode its extension apps: a floating panel, the media player and the catalog from the dock', async () => {
    const { browser } = await start(writeDesktopApps);
    await click(browser, 'button[title="Desktop mode — full-screen workspace desktop"]');
    await browser.$('.zarn-desktop').waitForDisplayed({ timeout: 10_000 });
    await click(browser, '.zarn-desk-icon[data-app-id="com.zarn.clock"]');
    const panel = await browser.$('.zarn-ext-panel[data-panel-id="com.zarn.clock"]');
    await panel.waitForExist({ timeout: 10_000 });
    const clock = await frameText(browser, 'com.zarn.clock', '#heading');
    const tall = await waitFor('the clock page\'s size request', async () => {
      const size = await inPage(browser, () => ({ h: document.querySelector('.zarn-ext-panel').getBoundingClientRect().height, win: innerHeight }));
      return size.value.h === size.value.win - 20 ? size.value : false;
    });

    await click(browser, '.zarn-dock [data-app-id="com.enterzarn.nimbrel"]');
    const player = await browser.$('.zarn-player');
    await player.waitForExist({ timeout: 10_000 });
    const mode = await frameText(browser, 'com.enterzarn.nimbrel', '#mode', (text) => text.startsWith('mode '));
    const dot = await waitFor('the player to show the page\'s audio state', async () => {
      const title = await (await browser.$('.zarn-player-dot')).getAttribute('title');
      return title === '1 playing' ? title : false;
    });
    const playerClass = await player.getAttribute('class');
    await savePicture(app, 'extension-desktop.png');
    await click(browser, 'button[title="Mini player"]');
    const miniMode = await frameText(browser, 'com.enterzarn.nimbrel', '#mode', (text) => text === 'mode mini');
    await click(browser, 'button[title="Close player"]');
    await player.waitForExist({ timeout: 10_000, reverse: true });

    await click(browser, 'button[title="Extensions — browse & install"]');
    await (await browser.$('.zarn-ext-browser')).waitForExist({ timeout: 10_000 });
    assertRows([
      ['panel page', clock, 'Clock'],
      ['panel took the page\'s height request', tall.h, tall.win - 20],
      ['player layout', playerClass, /is-full/],
      ['player page heard its layout', mode, 'mode full'],
      ['player dot', dot, '1 playing'],
      ['mini player layout heard', miniMode, 'mode mini'],
    ]);
  });
});
