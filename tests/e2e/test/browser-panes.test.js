// Browser panes in the real window: a pane's web view covers exactly the
// rectangle it was given (read back from the screen's pixels through the
// program's own region capture, at scale 1 and 2), hides at width 1, goes
// back and forward between two loopback pages, and has no way into the
// program: no bridge object, no message handler, none of the app's schemes.

import assert from 'node:assert/strict';
import { once } from 'node:events';
import { createServer } from 'node:http';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { sameColour as same, screenPixels } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';
import { geometry, mainWindowOf } from '../lib/x11.js';

const PANE = [255, 0, 255];
const SECOND = [0, 160, 0];

// The pages the panes show, and every request they make.
const requests = [];
const server = createServer((request, response) => {
  requests.push(request.url);
  const colour = request.url.startsWith('/two') ? SECOND : PANE;
  // The report page says when it has loaded, so a test knows no load is left in flight.
  const shown = request.url.startsWith('/report?') ? `<script>addEventListener('load', () => fetch('/shown'))</script>` : '';
  const body = request.url.startsWith('/probe') ? probePage()
    : `<!doctype html><body style="margin:0;background:rgb(${colour})">${shown}</body>`;
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(body);
});
const url = (path) => `http://127.0.0.1:${server.address().port}${path}`;

// Looks for a way into the program, then reports through a navigation.
function probePage() {
  return `<!doctype html><body><script>
    const seen = {
      webkit: typeof window.webkit,
      bridge: typeof window.__zarnIpc,
      testBridge: typeof window.__zarnTest,
    };
    const tryLoad = (target) => fetch(target).then(() => 'loaded', () => 'refused');
    Promise.all([tryLoad('zarn-app://localhost/index.html'), tryLoad('zarnext://com.x.demo/com.x.demo/index.html')])
      .then(([app, ext]) => { location = '/report?' + new URLSearchParams({ ...seen, app, ext }); });
  </script></body>`;
}


// Checks that logical (x, y, w, h) shows the pane: corners inside are the
// pane's colour, the pixel past each edge is not.
async function expectPaneAt(app, scale, rect) {
  const origin = await geometry(await mainWindowOf(app.pid));
  const X = origin.x + rect.x * scale; const Y = origin.y + rect.y * scale;
  const W = rect.width * scale; const H = rect.height * scale;
  let rows;
  await waitFor(`the pane to show at ${JSON.stringify(rect)}`, async () => {
    const image = await screenPixels(app.browser, { x: X - 1, y: Y - 1, w: W + 2, h: H + 2 });
    rows = [
      ['top-left inside', same(image.at(1, 1), PANE), true],
      ['bottom-right inside', same(image.at(W, H), PANE), true],
      ['left of the left edge', same(image.at(0, 1 + (H >> 1)), PANE), false],
      ['above the top edge', same(image.at(1 + (W >> 1), 0), PANE), false],
      ['right of the right edge', same(image.at(W + 1, 1 + (H >> 1)), PANE), false],
      ['below the bottom edge', same(image.at(1 + (W >> 1), H + 1), PANE), false],
    ];
    return rows.every(([, actual, expected]) => actual === expected);
  }).catch(() => {});
  assertRows(rows);
}

async function ensure(browser, id, target, rect) {
  return invoke(browser, 'web_ensure', { id, url: target, ...rect });
}

async function bounds(browser, id, rect, visible = true) {
  return invoke(browser, 'web_bounds', { id, ...rect, visible });
}

before(async () => {
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
});
after(() => server.close());

for (const scale of [1, 2]) {
  describe(`browser panes at scale ${scale}`, () => {
    let app;
    before(async () => {
      const previous = process.env.GDK_SCALE;
      process.env.GDK_SCALE = String(scale);
      try {
        app = await launchApp();
      } finally {
        if (previous === undefined) delete process.env.GDK_SCALE; else process.env.GDK_SCALE = previous;
      }
      await waitForTestBridge(app.browser);
    });
    after(async () => app?.close());

    it('covers exactly its rectangle, and hides at width 1', async () => {
      const rect = { x: 100, y: 80, width: 200, height: 120 };
      assert.deepEqual(await ensure(app.browser, 'p', url('/one'), { x: 0, y: 0, width: 0, height: 0 }), { ok: true, value: null });
      assert.deepEqual(await bounds(app.browser, 'p', rect), { ok: true, value: true });
      await expectPaneAt(app, scale, rect);

      assert.deepEqual(await bounds(app.browser, 'p', { ...rect, width: 1 }), { ok: true, value: true });
      const origin = await geometry(await mainWindowOf(app.pid));
      await waitFor('the hidden pane to go', async () => {
        const image = await screenPixels(app.browser, { x: origin.x + 150 * scale, y: origin.y + 120 * scale, w: 1, h: 1 });
        return !same(image.at(0, 0), PANE);
      });
      assert.deepEqual(await invoke(app.browser, 'web_close', { id: 'p' }), { ok: true, value: null });
    });

    if (scale !== 1) return;

    it('goes back and forward between two pages', async () => {
      const rect = { x: 20, y: 60, width: 160, height: 100 };
      await ensure(app.browser, 'h', url('/one'), rect);
      await bounds(app.browser, 'h', rect);
      const origin = await geometry(await mainWindowOf(app.pid));
      const colourAtCentre = async () => (await screenPixels(app.browser, { x: origin.x + 100, y: origin.y + 110, w: 1, h: 1 })).at(0, 0);
      await waitFor('the first page', async () => same(await colourAtCentre(), PANE));
      await invoke(app.browser, 'web_navigate', { id: 'h', url: url('/two') });
      await waitFor('the second page', async () => same(await colourAtCentre(), SECOND));
      await invoke(app.browser, 'web_back', { id: 'h' });
      await waitFor('back on the first page', async () => same(await colourAtCentre(), PANE));
      assert.deepEqual(await invoke(app.browser, 'web_url', { id: 'h' }), { ok: true, value: url('/one') });
      await invoke(app.browser, 'web_forward', { id: 'h' });
      await waitFor('forward on the second page', async () => same(await colourAtCentre(), SECOND));
      await invoke(app.browser, 'web_close', { id: 'h' });
    });

    it('answers for an unknown pane without creating one', async () => {
      assertRows([
        ['bounds', await bounds(app.browser, 'nobody', { x: 0, y: 0, width: 50, height: 50 }), { ok: true, value: false }],
        ['url', await invoke(app.browser, 'web_url', { id: 'nobody' }), { ok: true, value: '' }],
        ['navigate', await invoke(app.browser, 'web_navigate', { id: 'nobody', url: url('/one') }), { ok: true, value: null }],
        ['back', await invoke(app.browser, 'web_back', { id: 'nobody' }), { ok: true, value: null }],
        ['close', await invoke(app.browser, 'web_close', { id: 'nobody' }), { ok: true, value: null }],
        ['still none', await bounds(app.browser, 'nobody', { x: 0, y: 0, width: 50, height: 50 }), { ok: true, value: false }],
      ]);
    });

    it('gives the pane no bridge and none of the app\'s schemes', async () => {
      await ensure(app.browser, 'i', url('/probe'), { x: 0, y: 0, width: 100, height: 100 });
      const report = await waitFor('the probe to report', () => requests.find((r) => r.startsWith('/report?')));
      const seen = Object.fromEntries(new URLSearchParams(report.slice('/report?'.length)));
      assert.deepEqual(seen, { webkit: 'undefined', bridge: 'undefined', testBridge: 'undefined', app: 'refused', ext: 'refused' });
      await waitFor('the report page to load', () => requests.includes('/shown'));
      const paneUrl = async () => (await invoke(app.browser, 'web_url', { id: 'i' })).value;
      const reportUrl = await paneUrl();
      assert.ok(reportUrl.startsWith(url('/report?')), reportUrl);
      // A top-level navigation to the app's scheme is not followed. The web
      // view names the asked-for address until its refusal comes through.
      await invoke(app.browser, 'web_navigate', { id: 'i', url: 'zarn-app://localhost/index.html' });
      await waitFor('the pane to stay on the report page', async () => (await paneUrl()) === reportUrl).catch(() => {});
      assert.equal(await paneUrl(), reportUrl);
      await invoke(app.browser, 'web_close', { id: 'i' });
    });
  });
}
