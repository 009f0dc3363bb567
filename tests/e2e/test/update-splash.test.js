// A self-update as a user meets it, from a fresh home, against a release
// feed on loopback HTTPS signed with a minisign key this test makes. The
// program runs from a copy in a folder of the test's, the file an update
// replaces. First the feed serves a release whose bytes do not match their
// signature: the splash offers it (version, what the user has, the notes as
// text), "Update now" shows the failure and the program file stays as it was;
// "Skip" opens the program, whose about section finds the same offer on
// demand. On the next start the feed serves the signed bytes: "Update now"
// shows the download's progress, installs and restarts into the new file (a
// stand-in that records that it ran and with which arguments); that start
// came from a "zarn:" link, which the restart does not pass on again.

import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder, programPath } from '../lib/app.js';
import { enterAsGuest, waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { listenOnLoopback, makeTestAuthority, stopServer } from '../lib/loopbackTls.js';
import { assertRows } from '../lib/rows.js';
import { click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const work = mkdtempSync(join(tmpdir(), 'zarn-e2e-update-'));
const programDir = join(work, 'opt', 'zarn');
const program = join(programDir, 'zarn');
const marker = join(work, 'restarted-with');
// Markup in the notes must reach the user as the text it is.
const notes = 'Faster <b>terminals</b> & <img src=x onerror="document.title=1">';

// The new release: a stand-in program that writes down its arguments,
// padded to 2 MB so the download takes more than one step.
function releaseBytes() {
  const script = `#!/bin/sh\nprintf '%s\\n' "$@" > '${marker}'\nexit 0\n`;
  return Buffer.concat([Buffer.from(script), Buffer.alloc(2_000_000 - script.length, '#')]);
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

function makeSigningKey() {
  execFileSync('minisign', ['-G', '-W', '-p', join(work, 'release.pub'), '-s', join(work, 'release.key')], { stdio: 'ignore' });
  return readFileSync(join(work, 'release.pub')).toString('base64');
}

function sign(bytes) {
  const file = join(work, 'release.bin');
  writeFileSync(file, bytes);
  execFileSync('minisign', ['-S', '-s', join(work, 'release.key'), '-m', file, '-x', `${file}.minisig`, '-t', 'version:1.2.0'],
    { stdio: 'ignore' });
  return readFileSync(`${file}.minisig`).toString('base64');
}

// The feed: "latest.json" and the release's bytes. `serve` picks the bytes;
// with `hold` the download stops halfway until the test lets it go on.
async function startFeed(tls, release) {
  const feed = { serve: release.good, hold: false, holding: undefined, downloads: 0, signature: sign(release.good) };
  const server = createServer(tls.serverOptions, (request, response) => {
    const path = new URL(request.url, 'https://127.0.0.1').pathname;
    if (path === '/latest.json') {
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(JSON.stringify({
        version: '1.2.0', notes, pub_date: '2026-12-01T10:00:00Z',
        platforms: { 'linux-x86_64': { url: `https://127.0.0.1:${feed.port}/download/zarn-1.2.0`, signature: feed.signature } },
      }));
      return;
    }
    if (path === '/download/zarn-1.2.0') {
      feed.downloads += 1;
      const bytes = feed.serve;
      response.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': bytes.length });
      if (!feed.hold) { response.end(bytes); return; }
      const half = bytes.length / 2;
      response.write(bytes.subarray(0, half));
      feed.holding = () => response.end(bytes.subarray(half));
      return;
    }
    response.writeHead(404);
    response.end();
  });
  feed.port = await listenOnLoopback(server);
  feed.close = () => stopServer(server);
  return feed;
}

// The splash's visible state (no member named "error": WebDriver would take it for a failure of the script).
const splashState = (browser) => browser.execute(() => {
  const splash = document.querySelector('.zarn-splash');
  if (!splash) return null;
  const text = (selector) => splash.querySelector(selector)?.textContent ?? null;
  return {
    title: text('.zarn-splash-title'), current: text('.zarn-splash-current'), notes: text('.zarn-splash-notes'),
    markupInNotes: splash.querySelector('.zarn-splash-notes *') !== null, failure: text('.zarn-splash-error'),
    progress: text('.zarn-splash-progress-text'),
  };
});

const leftBeside = () => readdirSync(programDir).filter((name) => name !== 'zarn');

describe('self-update through the splash', () => {
  let feed;
  let env;
  const release = { good: releaseBytes() };
  release.flipped = Buffer.from(release.good);
  release.flipped[release.flipped.length - 10] ^= 0x01;
  const home = makeHomeFolder();

  before(async () => {
    mkdirSync(programDir, { recursive: true });
    copyFileSync(programPath(), program);
    chmodSync(program, 0o755);
    const tls = makeTestAuthority(work);
    const pubkey = makeSigningKey();
    feed = await startFeed(tls, release);
    const config = join(work, 'updater.json');
    writeFileSync(config, JSON.stringify({
      endpoint: `https://127.0.0.1:${feed.port}/latest.json`, pubkey, ca_file: tls.caFile, current_version: '1.1.1',
    }));
    env = { ZARN_TEST_UPDATER_CONFIG: config };
  });

  after(async () => {
    await feed?.close();
    rmSync(home, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
  });

  it('refuses bytes that do not match their signature, then installs the signed release and restarts into it', async () => {
    const rows = [];
    const original = sha256(readFileSync(program));

    // A release whose bytes were altered after signing.
    feed.serve = release.flipped;
    const first = await launchApp({ home, env, binary: program });
    try {
      const { browser } = first;
      await waitForTestBridge(browser, 30_000, { gate: 'keep' });
      const offer = await waitFor('the offer on the splash', async () => {
        const state = await splashState(browser);
        return state?.title ? state : undefined;
      });
      rows.push(['the offer', offer, { title: 'Zarn 1.2.0 is available', current: 'you have 1.1.1', notes, markupInNotes: false,
        failure: null, progress: null }]);
      await savePicture(first, 'splash-update.png');
      await click(browser, '.zarn-splash-primary');
      const refused = await waitFor('the failure on the splash', async () => {
        const state = await splashState(browser);
        return state?.failure ? state : undefined;
      });
      rows.push(['the altered release is refused', [refused.title, refused.failure],
        ['Zarn 1.2.0 is available', "the update's signature does not match its contents"]]);
      rows.push(['the program file is untouched', sha256(readFileSync(program)), original]);
      rows.push(['nothing was left beside it', leftBeside(), []]);
      await savePicture(first, 'splash-update-refused.png');

      // "Skip" opens the program; the about section finds the offer on demand.
      await click(browser, '.zarn-splash-secondary');
      await enterAsGuest(browser);
      await dismissWelcome(browser);
      await click(browser, '.zarn-logo');
      const about = await (await browser.$('.zarn-settings-nav')).$('button=About');
      await about.waitForClickable({ timeout: 15_000 });
      await about.click();
      const check = await browser.$('button=Check for updates');
      await check.waitForClickable({ timeout: 15_000 });
      await check.click();
      const offered = await waitFor('the offer in the about section', () => browser.execute(
        () => document.querySelector('.zarn-update-offer')?.innerText.replace(/\s+/g, ' ').trim() ?? undefined));
      rows.push(['the about section\'s offer', offered, 'Zarn 1.2.0 is available (you have 1.1.1) Update & restart']);
      await savePicture(first, 'about-update.png');
    } finally {
      await first.close();
    }

    // The signed bytes, held halfway so the progress can be seen. This start
    // comes from a "zarn:" link, which the restarted program must not get again.
    feed.serve = release.good;
    feed.hold = true;
    const link = 'zarn://auth/callback?code=from-the-first-start&state=s';
    const second = await launchApp({ home, env, binary: program, args: [link] });
    try {
      const { browser } = second;
      await waitForTestBridge(browser, 30_000, { gate: 'keep' });
      await waitFor('the offer on the splash', async () => (await splashState(browser))?.title);
      await click(browser, '.zarn-splash-primary');
      const halfway = await waitFor('the download halfway', async () => {
        const state = await splashState(browser);
        return feed.holding && /· [1-9]\d?%$/.test(state?.progress ?? '') ? state : undefined;
      });
      rows.push(['while downloading', /^Downloading update…\d\.\d \/ 2\.0 MB · \d+%$/.test(halfway.progress), true]);
      const filled = await waitFor('the bar to fill up to the percent', () => browser.execute(() => {
        const bar = document.querySelector('.zarn-splash-bar')?.getBoundingClientRect();
        const fill = document.querySelector('.zarn-splash-fill')?.getBoundingClientRect();
        const share = bar && fill ? Math.round((fill.width / bar.width) * 100) : 0;
        return share >= 40 ? share : undefined;
      }));
      rows.push(['the bar shows about half', filled <= 50, true]);
      await savePicture(second, 'splash-update-downloading.png');
      feed.holding();
      const installing = await waitFor('installing, or the restart', async () => {
        if (existsSync(marker)) return 'restarted';
        const state = await splashState(browser).catch(() => null);
        return state?.progress?.startsWith('Installing — Zarn will restart…') ? 'installing' : undefined;
      });
      rows.push(['installing shows before the restart', installing, 'installing']);
      await waitFor('the restarted program to run', () => existsSync(marker), { timeout: 30_000 });
      rows.push(['the program file is the signed release', sha256(readFileSync(program)), sha256(release.good)]);
      rows.push(['nothing was left beside it', leftBeside(), []]);
      const restartedWith = readFileSync(marker, 'utf8').split('\n');
      rows.push(['the restart kept the arguments', restartedWith.includes('--automation'), true]);
      rows.push(['the restart does not hand over the link again', restartedWith.includes(link), false]);
      rows.push(['one download per "Update now"', feed.downloads, 2]);
    } finally {
      await second.close();
    }
    assertRows(rows);
  });
});
