// Downloads from a fresh home, by clicks and keys: a loopback page answers
// a web pane with an attachment; the desktop's file chooser asks where to
// save it, and a no saves nothing anywhere under HOME while a yes puts the
// file where the user chose (or, taken as offered, under the site's name in
// the Downloads folder) and the pane says so; a page that starts two at once
// gets one chooser, and one whose connection closed before all it announced
// came is said to be not saved and leaves nothing. In the main view only an
// extension that may save files ("downloads") is asked for, by the blob its
// own page made; an extension without it, the interface itself and an
// address that names no maker save nothing and open no chooser.

import { once } from 'node:events';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { filesHolding } from '../lib/files.js';
import { waitForTestBridge } from '../lib/page.js';
import { chooseInFileDialog, pressInFileDialog } from '../lib/panes.js';
import { savePicture } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { activeWorkspace, click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf, visibleWindowsOf } from '../lib/x11.js';

const ENTER = '\uE007';
const BODY = `report body ${process.pid}-Qx7`;
const EXTENSION_BODY = `extension body ${process.pid}-Wy3`;
const CUT_PART = `cut part ${process.pid}-Zv5`;
const CUT_LENGTH = 100_000;

// Files below `home` whose name is `name`.
const filesNamed = (home, name) => readdirSync(home, { recursive: true }).filter((p) => String(p).split('/').at(-1) === name);

// An extension whose page saves a file of a data address or of a blob, each
// through a link with "download", when its button is clicked; `tag` names
// the files and the content.
function writeSaver(home, { id, name, permissions, tag }) {
  const folder = join(home, '.local/share/com.enterzarn.zarn/extensions', name.toLowerCase());
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'extension.json'), JSON.stringify({
    id, name, version: '1.0.0', entry: 'index.html', description: 'Saves files', permissions,
  }));
  writeFileSync(join(folder, 'index.html'), `<!doctype html><meta charset="utf-8"><body style="color:#ddd">
    <button id="data">Save data</button> <button id="blob">Save blob</button><script>
      const body = ${JSON.stringify(`${EXTENSION_BODY} ${tag}`)};
      const save = (href, name) => { const a = document.createElement('a'); a.href = href; a.download = name; document.body.append(a); a.click(); };
      document.getElementById('data').onclick = () => save('data:text/plain,' + encodeURIComponent(body), ${JSON.stringify(`${tag}-data.txt`)});
      document.getElementById('blob').onclick = () => save(URL.createObjectURL(new Blob([body])), ${JSON.stringify(`${tag}-blob.txt`)});
    </script></body>`);
}

const SAVER = { id: 'com.zarn.Saver', name: 'Saver', permissions: ['downloads', 'embeds'], tag: 'saver' };
const PLAIN = { id: 'com.zarn.plain', name: 'Plain', permissions: ['embeds'], tag: 'plain' };

describe('downloads', () => {
  let server;
  let requests = 0;
  let app;
  let wm;
  let home;
  const url = (p) => `http://127.0.0.1:${server.address().port}${p}`;

  before(async () => {
    server = createServer((request, response) => {
      if (request.url === '/twice') {
        // A page that starts two downloads at once.
        response.writeHead(200, { 'Content-Type': 'text/html' });
        response.end('<!doctype html><iframe src="/report.txt?n=a"></iframe><iframe src="/report.txt?n=b"></iframe>');
        return;
      }
      if (request.url === '/cut.bin') {
        // An HTTP/1.0 answer that announces more than it sends, then closes.
        request.socket.end(['HTTP/1.0 200 OK', 'Content-Type: application/octet-stream',
          'Content-Disposition: attachment; filename="cut.bin"', `Content-Length: ${CUT_LENGTH}`,
          'Cache-Control: no-store', '', CUT_PART].join('\r\n'));
        return;
      }
      requests += 1;
      response.writeHead(200, {
        'Content-Type': 'text/plain',
        'Content-Disposition': 'attachment; filename="report.txt"',
        'Cache-Control': 'no-store',
      });
      response.end(BODY);
    });
    server.listen(0, '127.0.0.1');
    await once(server, 'listening');
    home = makeHomeFolder();
    mkdirSync(join(home, 'Downloads'), { recursive: true });
    mkdirSync(join(home, 'Documents'), { recursive: true });
    writeSaver(home, SAVER);
    writeSaver(home, PLAIN);
    // The file chooser gets the keyboard the way a desktop gives it.
    wm = await startWindowManager();
    app = await launchApp({ home });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
  });
  after(async () => {
    await app?.close();
    wm?.kill();
    server?.close();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it('asks where to save a web pane\'s attachment: no saves nothing, yes saves it there and the pane says so', async () => {
    const { browser } = app;
    const mainWindow = await mainWindowOf(app.pid);
    await click(browser, 'button[data-quick="web"]');
    const web = await waitFor('the web pane', async () => Object.values((await activeWorkspace(browser)).blocks ?? {}).find((b) => b.kind === 'web'));
    const bar = `.zarn-pane[data-block-id="${web.id}"] .zarn-web-address`;
    const typeAddress = async (address) => {
      await click(browser, bar);
      for (const key of [...address]) await browser.keys(key);
      await browser.keys(ENTER);
    };

    await typeAddress(url('/report.txt?try=1'));
    await pressInFileDialog(app.pid, mainWindow, 'Escape');
    const afterNo = { requests, named: filesNamed(home, 'report.txt'), holding: filesHolding(home, BODY) };
    const noteAfterNo = await browser.$(`.zarn-pane[data-block-id="${web.id}"] .zarn-web-download`).isExisting();

    const chosen = join(home, 'Documents', 'kept-report.txt');
    await typeAddress(url('/report.txt?try=2'));
    await chooseInFileDialog(app.pid, chosen, mainWindow);
    const noteSaying = (path) => waitFor(`the pane to say it saved ${path}`, async () => {
      const text = await browser.$(`.zarn-pane[data-block-id="${web.id}"] .zarn-web-download-text`).getProperty('textContent').catch(() => null);
      return typeof text === 'string' && text.endsWith(path) ? text : false;
    }, { timeout: 20_000 });
    const note = await noteSaying(chosen);
    await savePicture(app, 'web-download.png');

    // Return takes what the chooser offers: the site's name, in the Downloads folder.
    await typeAddress(url('/report.txt?try=3'));
    await pressInFileDialog(app.pid, mainWindow, 'Return');
    const offered = join(home, 'Downloads', 'report.txt');
    const offeredNote = await noteSaying(offered);

    // Two downloads at once: one chooser; the other is refused while it is open.
    await typeAddress(url('/twice'));
    await waitFor('the second download to be refused', () => filesHolding(home, 'its pane is already asking').length > 0, { timeout: 20_000 });
    const windowsWhileAsking = await waitFor('the chooser on the screen', async () => {
      const count = (await visibleWindowsOf(app.pid)).length;
      return count >= 2 ? count : false;
    });
    await pressInFileDialog(app.pid, mainWindow, 'Escape');
    const windowsAfter = (await visibleWindowsOf(app.pid)).length;

    assertRows([
      ['the first attachment was asked for', afterNo.requests, 1],
      ['no: no file of that name under HOME', afterNo.named, []],
      ['no: nothing under HOME holds the body', afterNo.holding, []],
      ['no: the pane says nothing', noteAfterNo, false],
      ['yes: the file where the user chose', readFileSync(chosen, 'utf8'), BODY],
      ['yes: the pane says what was saved', note, `Saved “kept-report.txt” to ${chosen}`],
      ['offered: the site\'s name in the Downloads folder', readFileSync(offered, 'utf8'), BODY],
      ['offered: the pane says so', offeredNote, `Saved “report.txt” to ${offered}`],
      ['two at once: one chooser over the window', windowsWhileAsking, 2],
      ['two at once: no chooser after the no', windowsAfter, 1],
      ['nothing else under HOME holds the body', filesHolding(home, BODY).sort(), ['/Documents/kept-report.txt', '/Downloads/report.txt']],
    ]);
  });

  it('says a download the connection cut short was not saved, and leaves no part of it', async () => {
    const { browser } = app;
    const mainWindow = await mainWindowOf(app.pid);
    const web = await waitFor('the web pane', async () => Object.values((await activeWorkspace(browser)).blocks ?? {}).find((b) => b.kind === 'web'));
    await click(browser, `.zarn-pane[data-block-id="${web.id}"] .zarn-web-address`);
    for (const key of [...url('/cut.bin')]) await browser.keys(key);
    await browser.keys(ENTER);
    const chosen = join(home, 'Documents', 'cut.bin');
    await chooseInFileDialog(app.pid, chosen, mainWindow);
    const note = await waitFor('the pane to say what became of it', async () => {
      const text = await browser.$(`.zarn-pane[data-block-id="${web.id}"] .zarn-web-download-text`).getProperty('textContent').catch(() => null);
      return typeof text === 'string' && text.includes('cut.bin') ? text : false;
    }, { timeout: 20_000 });
    assertRows([
      ['the pane says it was not saved', note, `“cut.bin” was not saved: the connection ended after ${CUT_PART.length} of ${CUT_LENGTH} bytes`],
      ['no part of it where the user chose', filesNamed(home, 'cut.bin'), []],
      ['nothing under HOME holds the part', filesHolding(home, CUT_PART), []],
    ]);
  });

  it('asks for the main view\'s download only when an extension that may save files made it', async () => {
    const { browser } = app;
    const mainWindow = await mainWindowOf(app.pid);
    const refusal = 'refused: the app\'s own view never downloads';
    const refusals = () => filesHolding(home, refusal)
      .reduce((n, f) => n + readFileSync(join(home, f), 'utf8').split(refusal).length - 1, 0);
    const pressIn = async (extension, buttons) => {
      await click(browser, 'button[title="Extensions"]');
      const menu = await browser.$('.zarn-ext-menu');
      await click(browser, await menu.$(`button*=${extension.name}`));
      const frame = await browser.$(`iframe.zarn-ext-frame[data-extension-id="${extension.id}"]`);
      await frame.waitForExist({ timeout: 20_000 });
      await browser.switchToFrame(frame);
      try {
        for (const button of buttons) await click(browser, button);
      } finally {
        await browser.switchToParentFrame();
      }
    };
    const chooserOpen = async () => (await visibleWindowsOf(app.pid)).length > 1;
    const saved = (tag) => [...filesNamed(home, `${tag}-data.txt`), ...filesNamed(home, `${tag}-blob.txt`)];

    // The extension that may save files: its blob asks, and a yes saves it there.
    const chosen = join(home, 'Documents', 'kept-blob.txt');
    await pressIn(SAVER, ['#blob']);
    await chooseInFileDialog(app.pid, chosen, mainWindow);
    const toast = await waitFor('the toast saying what was saved', async () => {
      const texts = await browser.$$('.zarn-toast').map((t) => t.getProperty('textContent'));
      return texts.find((t) => t.includes(chosen)) ?? false;
    }, { timeout: 20_000 });
    await savePicture(app, 'extension-download.png');

    // A data address names no maker: refused even for it.
    let before = refusals();
    await pressIn(SAVER, ['#data']);
    await waitFor('its data download to be refused', () => refusals() > before, { timeout: 20_000 });
    const chooserForData = await chooserOpen();

    // The extension without the permission, and the interface itself.
    await pressIn(PLAIN, ['#data', '#blob']);
    // One at a time: a frame's next navigation would cancel the one before.
    for (const [href, name] of [['blob', 'app-blob.txt'], ['data', 'app-data.txt']]) {
      const count = refusals();
      await browser.execute((kind, body, file) => {
        const a = document.createElement('a');
        a.href = kind === 'blob' ? URL.createObjectURL(new Blob([body])) : `data:text/plain,${encodeURIComponent(body)}`;
        a.download = file;
        document.body.append(a);
        a.click();
        a.remove();
      }, href, `${EXTENSION_BODY} app`, name);
      await waitFor(`the interface's ${href} download to be refused`, () => refusals() > count, { timeout: 20_000 });
    }
    const chooserForOthers = await chooserOpen();

    assertRows([
      ['yes: the blob where the user chose', readFileSync(chosen, 'utf8'), `${EXTENSION_BODY} saver`],
      ['yes: a toast says what was saved', toast.endsWith(`Saved “kept-blob.txt” to ${chosen}`), true],
      ['its data download: no chooser', chooserForData, false],
      ['without the permission, or the interface: no chooser', chooserForOthers, false],
      ['nothing saved under the names the pages asked for', [...saved('saver'), ...saved('plain'), ...saved('app')], []],
      ['nothing else under HOME holds what the pages saved',
        filesHolding(home, EXTENSION_BODY).filter((f) => !f.endsWith('/index.html')).sort(), ['/Documents/kept-blob.txt']],
    ]);
  });
});
