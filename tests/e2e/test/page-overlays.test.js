// What the page draws over a browser pane shows over it on the screen, from
// a fresh home by clicks and keys: a web pane loads a loopback page, desktop
// mode shows it in its workspace window, and an extension app's floating
// panel opened from the desktop is seen where it overlaps the pane (read
// back from the screen's own pixels); closed, the page is seen again. The
// media player's footer, back in the tiled view, takes its room from the
// panes: the page and the footer are both seen.

import assert from 'node:assert/strict';
import { once } from 'node:events';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { sameColour, savePicture, screenColour } from '../lib/pictures.js';
import { activeWorkspace, click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';

const PAGE = [255, 0, 255];
const PANEL = [0, 90, 255];
const PLAYER = [255, 160, 0];
const ENTER = '\uE007';

const server = createServer((_request, response) => {
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(`<!doctype html><body style="margin:0;background:rgb(${PAGE})"></body>`);
});
const url = (p) => `http://127.0.0.1:${server.address().port}${p}`;

// Two desktop apps whose pages are one flat colour each: a panel, and the
// media-player extension.
function writeApps(home) {
  const write = (folder, manifest, colour) => {
    const dir = join(home, '.local/share/com.enterzarn.zarn/extensions', folder);
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'extension.json'), JSON.stringify({ version: '1.0.0', entry: 'index.html', surfaces: ['desktop.dock'], ...manifest }));
    writeFileSync(join(dir, 'index.html'), `<!doctype html><body style="margin:0;height:100vh;background:rgb(${colour})"></body>`);
  };
  write('board', { id: 'com.zarn.board', name: 'Board', panel: { width: 320, height: 220 } }, PANEL);
  write('player', { id: 'com.enterzarn.nimbrel', name: 'Nimbrel' }, PLAYER);
}

// The middle of where two elements' boxes overlap, in physical pixels, or null.
const overlapPoint = (browser, a, b) => browser.execute((first, second) => {
  const p = document.querySelector(first)?.getBoundingClientRect();
  const q = document.querySelector(second)?.getBoundingClientRect();
  if (!p || !q) return null;
  const left = Math.max(p.left, q.left); const right = Math.min(p.right, q.right);
  const top = Math.max(p.top, q.top); const bottom = Math.min(p.bottom, q.bottom);
  if (right - left < 20 || bottom - top < 20) return null;
  const scale = window.devicePixelRatio;
  return { x: Math.round(((left + right) / 2) * scale), y: Math.round(((top + bottom) / 2) * scale) };
}, a, b);

const centreOf = (browser, selector) => overlapPoint(browser, selector, selector);

describe('overlays over a browser pane', () => {
  let app;
  let home;
  before(async () => {
    server.listen(0, '127.0.0.1');
    await once(server, 'listening');
    home = makeHomeFolder();
    writeApps(home);
    app = await launchApp({ home });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
  });
  after(async () => {
    await app?.close();
    server.close();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it('shows an extension\'s floating panel over the page where they overlap, and the page again once it closes', async () => {
    const { browser } = app;
    const windowId = await mainWindowOf(app.pid);
    await click(browser, 'button[data-quick="web"]');
    const web = await waitFor('the web pane', async () => Object.values((await activeWorkspace(browser)).blocks ?? {}).find((b) => b.kind === 'web'));
    const view = `.zarn-pane[data-block-id="${web.id}"] .zarn-web-view`;
    await click(browser, `.zarn-pane[data-block-id="${web.id}"] .zarn-web-address`);
    for (const key of [...url('/page')]) await browser.keys(key);
    await browser.keys(ENTER);
    await waitFor('the page on the screen', async () => sameColour(await screenColour(browser, windowId, await centreOf(browser, view)), PAGE), { timeout: 20_000 });

    await click(browser, 'button[title="Desktop mode — full-screen workspace desktop"]');
    await browser.$('.zarn-desktop').waitForDisplayed({ timeout: 10_000 });
    const pageAt = await waitFor('the pane in its desktop window', () => centreOf(browser, `.zarn-desk-window ${view}`));
    await waitFor('the page on the desktop', async () => sameColour(await screenColour(browser, windowId, pageAt), PAGE), { timeout: 20_000 });

    await click(browser, '.zarn-desk-icon[data-app-id="com.zarn.board"]');
    const panelBody = '.zarn-ext-panel[data-panel-id="com.zarn.board"] .zarn-ext-panel-body';
    const shared = await waitFor('the panel over the pane', () => overlapPoint(browser, panelBody, `.zarn-desk-window ${view}`));
    let seen;
    await waitFor('the panel seen over the page', async () => {
      seen = await screenColour(browser, windowId, shared);
      return sameColour(seen, PANEL);
    }, { timeout: 20_000 }).catch(() => {});
    await savePicture(app, 'overlay-panel-over-page.png');
    assert.deepEqual(seen, PANEL, `the screen shows ${JSON.stringify(seen)} where the panel covers the page`);

    await click(browser, '.zarn-ext-panel[data-panel-id="com.zarn.board"] button[title="Close"]');
    await browser.$(panelBody).waitForExist({ timeout: 10_000, reverse: true });
    await waitFor('the page seen again', async () => sameColour(await screenColour(browser, windowId, shared), PAGE), { timeout: 20_000 });
    await savePicture(app, 'overlay-panel-closed.png');
  });

  it('gives the media player\'s footer its own room below the panes, so the page and the footer are both seen', async () => {
    const { browser } = app;
    const windowId = await mainWindowOf(app.pid);
    await click(browser, '.zarn-dock [data-app-id="com.enterzarn.nimbrel"]');
    await browser.$('.zarn-player').waitForExist({ timeout: 10_000 });
    await click(browser, '.zarn-dock button[title="Back to cockpit"]');
    await browser.$('.zarn-desktop').waitForExist({ timeout: 10_000, reverse: true });
    await browser.$('.zarn-player.is-bar').waitForDisplayed({ timeout: 10_000 });
    const web = Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'web');
    const view = `.zarn-pane[data-block-id="${web.id}"] .zarn-web-view`;
    let seen;
    await waitFor('the page and the footer on the screen', async () => {
      const page = await centreOf(browser, view);
      const footer = await centreOf(browser, '.zarn-player.is-bar .zarn-player-body');
      seen = { page: await screenColour(browser, windowId, page), footer: await screenColour(browser, windowId, footer) };
      return sameColour(seen.page, PAGE) && sameColour(seen.footer, PLAYER);
    }, { timeout: 20_000 }).catch(() => {});
    await savePicture(app, 'overlay-player-footer.png');
    assert.deepEqual(seen, { page: PAGE, footer: PLAYER });
    assert.equal(await overlapPoint(browser, view, '.zarn-player.is-bar'), null, 'the footer lies over no part of the pane');
    await click(browser, 'button[title="Close player"]');
  });
});
