// What a pane shows survives changes around it. An extension page that
// reports each of its loads to the main page is loaded once while its pane
// is split beside another, maximised and restored, swapped with the other
// by a drag of its header, and left alone when the other closes, and its
// frame is drawn over its pane's body all along. A local video picked in a
// video pane still plays after a switch to desktop mode and back.

import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, it } from 'node:test';
import { promisify } from 'node:util';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { inPage, waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { openQuickPane } from '../lib/panes.js';
import { activeWorkspace, click, dismissWelcome, path, pointer, pointOf, shapeOf } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';

const extensionsRoot = (home) => join(home, '.local/share/com.enterzarn.zarn/extensions');
const EXT = 'com.zarn.counter';

function writeCounter(home) {
  const dir = join(extensionsRoot(home), 'counter');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'extension.json'), JSON.stringify({ id: EXT, name: 'Counter', version: '1.0.0', entry: 'index.html' }));
  writeFileSync(join(dir, 'index.html'), `<!doctype html><meta charset="utf-8">
    <body style="margin:0;background:rgb(200,40,160);color:#fff;font:14px monospace"><h1>Counter</h1>
    <script>parent.postMessage({ counterLoaded: true }, '*');</script></body>`);
}

const extPane = `.zarn-pane[data-kind="extension"]`;
const loads = (browser) => inPage(browser, () => window.__counterLoads).then((r) => r.value);

// Where the frame is drawn against its pane's body, in whole pixels.
const frameOverBody = (browser) => inPage(browser, (sel) => {
  const frame = document.querySelector(`${sel} iframe.zarn-ext-frame`);
  const body = document.querySelector(`${sel} .zarn-pane-body`);
  if (!frame || !body) return 'missing';
  const f = frame.getBoundingClientRect(), b = body.getBoundingClientRect();
  const inside = f.width > 50 && f.height > 50 && f.left >= b.left - 1 && f.top >= b.top - 1 && f.right <= b.right + 1 && f.bottom <= b.bottom + 1;
  return inside ? 'inside' : `frame ${[f.left, f.top, f.width, f.height].map(Math.round)} body ${[b.left, b.top, b.width, b.height].map(Math.round)}`;
}, extPane).then((r) => r.value);

describe('pane frames across layout changes', () => {
  let app;
  afterEach(async () => {
    const home = app?.home;
    await app?.close();
    app = undefined;
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it('loads an extension pane\'s page once through split, maximise, restore, swap and a sibling closing', async () => {
    const home = makeHomeFolder();
    writeCounter(home);
    app = await launchApp({ home });
    const { browser, pid } = app;
    await waitForTestBridge(browser);
    await inPage(browser, () => {
      window.__counterLoads = 0;
      window.addEventListener('message', (e) => { if (e.data && e.data.counterLoaded) window.__counterLoads += 1; });
    });
    await dismissWelcome(browser);
    const windowId = await mainWindowOf(pid);

    await click(browser, 'button[title="Extensions"]');
    await click(browser, 'button*=Counter', '.zarn-ext-menu');
    await waitFor('the page\'s first load', async () => (await loads(browser)) === 1);
    const steps = [['opened', await loads(browser), await frameOverBody(browser)]];
    const step = async (name, act) => {
      await act();
      // A reload would report within this time; the page is tiny.
      await new Promise((resolve) => setTimeout(resolve, 1500));
      steps.push([name, await loads(browser), await frameOverBody(browser)]);
    };
    const paneIds = async () => Object.values((await activeWorkspace(browser)).blocks).map((b) => ({ id: b.id, kind: b.kind }));
    const other = async () => (await paneIds()).find((b) => b.kind !== 'extension')?.id;

    await step('split beside a task queue', async () => {
      await click(browser, `${extPane} button[title="Split right"]`);
      await click(browser, 'button*=Task queue', '.zarn-launcher');
      await waitFor('the second pane', async () => (await paneIds()).length === 2);
    });
    await step('maximised', () => click(browser, `${extPane} button[title="Maximize block"]`));
    await savePicture(app, 'pane-frames-maximised.png');
    await step('restored', () => click(browser, `${extPane} button[title="Restore size"]`));
    const tasks = await other();
    await step('swapped by a drag of its header', async () => {
      const from = await pointOf(browser, `${extPane} .zarn-pane-row .zarn-pane-fill`);
      await pointer(windowId, [['move', from], ['down'], ...path(from, { x: from.x + 20, y: from.y + 20 }, 2)]);
      const to = await waitFor('the other pane\'s drop zone', () => pointOf(browser, `.zarn-pane[data-block-id="${tasks}"] .zarn-drop-overlay`).catch(() => undefined));
      await pointer(windowId, [...path({ x: from.x + 20, y: from.y + 20 }, to), ['up']]);
      await waitFor('the swap', async () => shapeOf((await activeWorkspace(browser)).root).children?.[0] === tasks);
    });
    await savePicture(app, 'pane-frames-swapped.png');
    await step('its sibling closed', async () => {
      await click(browser, `.zarn-pane[data-block-id="${tasks}"] button[title="Close block"]`);
      await waitFor('one pane left', async () => (await paneIds()).length === 1);
    });
    await savePicture(app, 'pane-frames-alone.png');

    assertRows(steps.map(([name, count, drawn]) => [`${name}: loads, frame over the pane body`, [count, drawn], [1, 'inside']]));
  });

  it('keeps playing a picked local video through desktop mode and back', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'zarn-frames-'));
    const clip = join(folder, 'clip.webm');
    // Two seconds of a test pattern, small enough to play in software.
    await promisify(execFile)('gst-launch-1.0', ['-q', 'videotestsrc', 'num-buffers=120', '!', 'video/x-raw,width=160,height=120,framerate=30/1',
      '!', 'vp8enc', '!', 'webmmux', '!', 'filesink', `location=${clip}`], { timeout: 60_000 });
    try {
      app = await launchApp();
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      await openQuickPane(browser, 'tasks');
      await click(browser, '.zarn-pane button[title="Split right"]');
      await click(browser, 'button*=Video player', '.zarn-launcher');
      await click(browser, 'button=Choose a video file…');
      // Under WebDriver a page's file field takes its file from the driver.
      await (await browser.$('input[aria-label="Video file"]')).addValue(clip);
      const media = await waitFor('the file in the video pane', async () =>
        Object.values((await activeWorkspace(browser)).blocks).find((b) => b.kind === 'media' && b.fileName === 'clip.webm'));
      const video = `.zarn-pane[data-block-id="${media.id}"] video`;
      const plays = async (where) => {
        const time = () => browser.execute((sel) => document.querySelector(sel)?.currentTime ?? -1, video);
        const first = await waitFor(`the video to play ${where}`, async () => { const t = await time(); return t > 0 ? t : null; }, { timeout: 30_000 })
          .catch(() => 'never started');
        if (first === 'never started') return first;
        return waitFor(`its clock to advance ${where}`, async () => ((await time()) !== first ? 'plays' : null), { timeout: 20_000 })
          .catch(() => 'stuck');
      };
      const shown = () => browser.execute((sel) => ({
        src: document.querySelector(sel)?.getAttribute('src') ?? null,
        empty: [...document.querySelectorAll('button')].some((b) => b.textContent === 'Choose a video file…'),
      }), video);
      const rows = [['in the cockpit', await plays('in the cockpit'), await shown()]];

      await click(browser, 'button[title="Desktop mode — full-screen workspace desktop"]');
      await browser.$('.zarn-desktop').waitForDisplayed({ timeout: 10_000 });
      await browser.$(`.zarn-desk-window ${video}`).waitForExist({ timeout: 10_000 }).catch(() => {});
      rows.push(['in desktop mode', await plays('in desktop mode'), await shown()]);
      await savePicture(app, 'pane-frames-video-desktop.png');
      await click(browser, '.zarn-dock button[title="Back to cockpit"]');
      await browser.$('.zarn-desktop').waitForExist({ timeout: 10_000, reverse: true });
      rows.push(['back in the cockpit', await plays('back in the cockpit'), await shown()]);
      await savePicture(app, 'pane-frames-video-back.png');

      assertRows(rows.map(([where, playing, seen]) => [`${where}: playing, source, empty state`, [playing, seen.src, seen.empty], ['plays', media.src, false]]));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
