// Web and media panes and the region capture in the real window, from a
// fresh home by clicks and keys: a web pane loads a loopback page typed into
// its address bar and follows a link in it (read back from the screen's
// pixels and the bar); its native view hides under a dialog and comes back;
// the pane menu captures the page; Ctrl+Shift+4 captures the screen, a
// dragged region is cropped and its quoted path typed into a terminal; a
// link clicked in the terminal opens a web pane on it; a video pane plays a
// local clip and a clip's address, and its clock advances.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { once } from 'node:events';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { launchApp } from '../lib/app.js';
import { decodePng, sameColour, savePicture, screenColour } from '../lib/pictures.js';
import { waitForTestBridge } from '../lib/page.js';
import { activeWorkspace, click, dismissWelcome, path, pointer, pointOf } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';

const run = promisify(execFile);
const PANE = [255, 0, 255];
const SECOND = [0, 160, 0];
const ENTER = '\uE007';

const folder = mkdtempSync(join(tmpdir(), 'zarn-media-'));
const clip = join(folder, 'clip.webm');

// A page of one colour that is one big link to the second page.
const server = createServer((request, response) => {
  if (request.url === '/clip.webm') {
    response.writeHead(200, { 'Content-Type': 'video/webm' });
    response.end(readFileSync(clip));
    return;
  }
  const second = request.url.startsWith('/two');
  const colour = second ? SECOND : PANE;
  const body = second
    ? `<!doctype html><body style="margin:0;background:rgb(${colour})"></body>`
    : `<!doctype html><body style="margin:0"><a href="/two" style="display:block;width:100vw;height:100vh;background:rgb(${colour})"></a></body>`;
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(body);
});
const url = (p) => `http://127.0.0.1:${server.address().port}${p}`;

const terminalText = (browser, id) => browser.execute((b) => window.__zarnTestTerminals?.text(b) ?? null, id);

describe('web and media panes, region capture', () => {
  let app;
  let windowId;
  let web;
  let centre;

  before(async () => {
    // Two seconds of a test pattern, small enough to play in software.
    await run('gst-launch-1.0', ['-q', 'videotestsrc', 'num-buffers=120', '!', 'video/x-raw,width=160,height=120,framerate=30/1',
      '!', 'vp8enc', '!', 'webmmux', '!', 'filesink', `location=${clip}`], { timeout: 60_000 });
    server.listen(0, '127.0.0.1');
    await once(server, 'listening');
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    windowId = await mainWindowOf(app.pid);
  });
  after(async () => {
    await app?.close();
    server.close();
    rmSync(folder, { recursive: true, force: true });
  });

  it('loads an address typed into the bar and follows a link in the page', async () => {
    const { browser } = app;
    await click(browser, 'button[data-quick="web"]');
    web = await waitFor('the web pane', async () => (await activeWorkspace(browser)).blocks
      && Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'web'));
    const bar = `.zarn-pane[data-block-id="${web.id}"] .zarn-web-address`;
    // A click in the bar selects its whole text, so typing replaces it.
    await click(browser, bar);
    for (const key of [...url('/one')]) await browser.keys(key);
    await browser.keys(ENTER);
    centre = await pointOf(browser, `.zarn-pane[data-block-id="${web.id}"] .zarn-web-view`);
    await waitFor('the typed page on the screen', async () => sameColour(await screenColour(browser, windowId, centre), PANE), { timeout: 20_000 });

    await pointer(windowId, [['move', centre], ['down'], ['up']]);
    await waitFor('the linked page on the screen', async () => sameColour(await screenColour(browser, windowId, centre), SECOND), { timeout: 20_000 });
    await waitFor('the bar to follow the page', async () => (await (await browser.$(bar)).getValue()) === url('/two'));
    assert.equal((await activeWorkspace(browser)).blocks[web.id].url, url('/two'));
  });

  it('hides its native view under a dialog and shows it again after', async () => {
    const { browser } = app;
    await click(browser, 'button[title="Save / open workspaces"]');
    await browser.$('.zarn-modal[aria-label="Workspaces"]').waitForExist({ timeout: 10_000 });
    await waitFor('the page to leave the screen', async () => !sameColour(await screenColour(browser, windowId, centre), SECOND));
    await browser.keys('\uE00C');
    await browser.$('.zarn-modal[aria-label="Workspaces"]').waitForExist({ timeout: 10_000, reverse: true });
    await waitFor('the page back on the screen', async () => sameColour(await screenColour(browser, windowId, centre), SECOND));
  });

  it('captures the page from the pane menu into the terminal picker', async () => {
    const { browser } = app;
    await click(browser, `.zarn-pane[data-block-id="${web.id}"] button[title^="More…"]`);
    await click(browser, 'button*=▣ Screenshot page');
    const picker = '.zarn-send-picker';
    await browser.$(picker).waitForExist({ timeout: 20_000 });
    assert.match(await browser.$(picker).getText(), /No open terminal panes\. Open a terminal, then capture again\./);
    const shot = await browser.$(`${picker} .zarn-capture-path`).getAttribute('title');
    const size = await browser.$(`${picker} .zarn-capture-meta span`).getText();
    const png = decodePng(readFileSync(shot));
    assert.equal(size, `${png.width}×${png.height}`);
    // The page itself, not the empty placeholder under a hidden view.
    const middle = png.at(Math.floor(png.width / 2), Math.floor(png.height / 2));
    assert.ok(sameColour(middle, SECOND), `the page's colour in the capture, not ${middle}`);
    await browser.keys('\uE00C');
    await browser.$('.zarn-capture-layer').waitForExist({ timeout: 10_000, reverse: true });
    await waitFor('the page back on the screen', async () => sameColour(await screenColour(browser, windowId, centre), SECOND));
  });

  it('cuts a dragged region of the screen and types its quoted path into a terminal', async () => {
    const { browser } = app;
    await click(browser, `.zarn-pane[data-block-id="${web.id}"] button[title="Split right"]`);
    await click(browser, '[aria-label="LOCAL"] button', '.zarn-launcher');
    const term = await waitFor('the terminal to start', async () =>
      Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'terminal' && b.ptyId), { timeout: 20_000 });
    await waitFor('a prompt', async () => /[$#>]\s*$/.test(((await terminalText(browser, term.id)) ?? '').trimEnd()), { timeout: 20_000 });

    // Shift+4 types "$": the shortcut goes by the key as well.
    await browser.keys(['Control', 'Shift', '4']);
    await browser.keys(['Control', 'Shift']);
    const image = '.zarn-region-image';
    await browser.$(image).waitForExist({ timeout: 20_000 });
    await waitFor('the web pane to hide under the capture', async () => !sameColour(await screenColour(browser, windowId, centre), SECOND));
    const from = await pointOf(browser, image, 0.2, 0.2);
    const to = await pointOf(browser, image, 0.6, 0.5);
    await pointer(windowId, [['move', from], ['down'], ...path(from, to), ['up']]);
    const row = `.zarn-send-picker .zarn-capture-row[data-block-id="${term.id}"]`;
    await browser.$(row).waitForExist({ timeout: 20_000 });
    const size = await browser.$('.zarn-send-picker .zarn-capture-meta span').getText();
    const shot = await browser.$('.zarn-send-picker .zarn-capture-path').getAttribute('title');
    const [w, h] = size.split('×').map(Number);
    assert.ok(w > 50 && h > 50, `a region, not the whole screen or a sliver: ${size}`);
    await click(browser, row);
    await browser.$('.zarn-capture-layer').waitForExist({ timeout: 10_000, reverse: true });
    await waitFor('the path at the prompt', async () => ((await terminalText(browser, term.id)) ?? '').includes(shot), { timeout: 15_000 });
    const png = decodePng(readFileSync(shot));
    assert.deepEqual([png.width, png.height], [w, h]);
  });

  it('opens a link clicked in a terminal in a new web pane that shows the page', async () => {
    const { browser } = app;
    const term = Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'terminal');
    const link = url('/two');
    await browser.keys(['Control', 'u']);
    await browser.keys(['Control']);
    for (const key of [...`clear; printf '%s\\n' ${link}`]) await browser.keys(key);
    await browser.keys(ENTER);
    await waitFor('the link alone on the first row', async () => ((await terminalText(browser, term.id)) ?? '').startsWith(`${link}\n`),
      { timeout: 15_000 });
    // A point inside the link's first characters.
    const at = await browser.execute((id) => {
      const box = document.querySelector(`.zarn-pane[data-block-id="${id}"] .xterm-screen`).getBoundingClientRect();
      const scale = window.devicePixelRatio;
      return { x: Math.round((box.left + 12) * scale), y: Math.round((box.top + 6) * scale) };
    }, term.id);
    await pointer(windowId, [['move', { x: at.x - 4, y: at.y }], ['move', at], ['move', { x: at.x + 1, y: at.y }]], { gap: 0.3 });
    await pointer(windowId, [['down'], ['up']]);
    const toasts = () => browser.execute(() => document.querySelector('.zarn-toasts')?.textContent ?? '');
    await waitFor('the toast', async () => (await toasts()).includes(`Opened 127.0.0.1:${server.address().port} in Zarn`));
    const opened = await waitFor('a new web pane on the link', async () =>
      Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'web' && b.id !== web.id && b.url === link));
    const view = await pointOf(browser, `.zarn-pane[data-block-id="${opened.id}"] .zarn-web-view`);
    await waitFor('the linked page in the new pane', async () => sameColour(await screenColour(browser, windowId, view), SECOND), { timeout: 20_000 });
    // The first pane moved: where its view is now.
    centre = await pointOf(browser, `.zarn-pane[data-block-id="${web.id}"] .zarn-web-view`);
  });

  it('plays a local video file in a video pane and its clock advances, then a video address', async () => {
    const { browser } = app;
    await click(browser, `.zarn-pane[data-block-id="${web.id}"] button[title="Split down"]`);
    await click(browser, 'button*=Video player', '.zarn-launcher');
    // Under WebDriver a page's file field takes its file from the driver
    // (the program's chooser is answered by the automation session).
    await click(browser, 'button=Choose a video file…');
    await (await browser.$('input[aria-label="Video file"]')).addValue(clip);
    const media = await waitFor('the file in the video pane', async () =>
      Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'media' && b.fileName === 'clip.webm'));
    assert.equal(media.title, 'clip.webm');
    assert.match(media.src, /^blob:/);
    const time = () => browser.execute(() => document.querySelector('.zarn-media-player video')?.currentTime ?? -1);
    const playsOn = async () => {
      const first = await waitFor('the video to play', async () => { const t = await time(); return t > 0 ? t : null; }, { timeout: 30_000 });
      // The clip loops, so a later reading may also be smaller.
      let last = first;
      await waitFor('its clock to advance', async () => { last = await time(); return last !== first; }, { timeout: 20_000 })
        .catch((e) => { throw new Error(`${e.message}: stuck at ${last}`); });
    };
    await playsOn();
    await savePicture(app, 'video-file.png');

    // "change" empties the pane; an address typed into its field plays too.
    await click(browser, `.zarn-pane[data-block-id="${media.id}"] button[title="Change video"]`);
    const field = 'input[aria-label="Video URL"]';
    await click(browser, field);
    for (const key of [...url('/clip.webm')]) await browser.keys(key);
    await click(browser, 'button=LOAD');
    await waitFor('the address in the video pane', async () => (await activeWorkspace(browser)).blocks[media.id].src === url('/clip.webm'));
    await playsOn();
  });
});
