// Extension pages in the real window: a frame of the main view loads an
// installed extension's files through "zarnext" (its entry page, a file it
// names, the right content type), while a path that climbs out of the
// extension's folder, an unknown extension and a missing file all come
// back as nothing.

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage, invoke, waitForTestBridge } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';

const ID = 'com.example.hello';

// An extension whose entry page reports what it could load to the page
// that framed it.
function installExtension(app) {
  const root = join(app.env.XDG_DATA_HOME, 'com.enterzarn.zarn', 'extensions');
  const folder = join(root, 'hello');
  mkdirSync(join(folder, 'lib'), { recursive: true });
  writeFileSync(join(folder, 'extension.json'), JSON.stringify({ id: ID, name: 'Hello', version: '1.0.0', entry: 'index.html' }));
  writeFileSync(join(folder, 'lib', 'greeting.js'), "window.greeting = 'hello from the extension';\n");
  writeFileSync(join(folder, 'index.html'), `<!doctype html><script src="lib/greeting.js"></script><script>
    parent.postMessage({ greeting: window.greeting, type: document.contentType }, '*');
  </script>`);
  // A file beside the extensions, which no extension path may reach.
  writeFileSync(join(root, 'secret.txt'), 'not for extensions');
}

describe('the extension scheme', () => {
  const current = freshAppPerTest();

  it('serves an installed extension to a frame of the main view and nothing outside it', async () => {
    const { app } = current;
    installExtension(app);
    await waitForTestBridge(app.browser);
    // The program lists the extensions at start, maybe before the one above
    // was written; list again, as the extensions menu does when it opens.
    const listed = await invoke(app.browser, 'list_extensions');
    assertRows([['extension listed', listed.value?.some?.((e) => e.id === ID), true]]);
    await app.browser.setTimeout({ script: 20_000 });

    const framed = await inPage(app.browser, (url) => new Promise((resolve, reject) => {
      const frame = document.createElement('iframe');
      const timer = setTimeout(() => reject(new Error('the extension page never reported')), 15_000);
      window.addEventListener('message', (event) => {
        if (event.source !== frame.contentWindow) return;
        clearTimeout(timer);
        frame.remove();
        resolve(event.data);
      });
      frame.src = url;
      document.body.append(frame);
    }), `zarnext://${ID}/${ID}/`);

    // Whether a frame's load of a URL produced a document with a body.
    const loads = await inPage(app.browser, (urls) => Promise.all(urls.map((url) => new Promise((resolve) => {
      const frame = document.createElement('iframe');
      const settle = (what) => { frame.remove(); resolve(what); };
      const timer = setTimeout(() => settle('no answer'), 8_000);
      frame.onload = () => {
        clearTimeout(timer);
        let text = 'unreadable';
        try { text = frame.contentDocument?.body?.textContent ?? ''; } catch { /* another origin */ }
        settle(text);
      };
      frame.src = url;
      document.body.append(frame);
    }))), [
      `zarnext://${ID}/${ID}/..%2Fsecret.txt`,
      `zarnext://${ID}/${ID}/../secret.txt`,
      'zarnext://com.example.missing/com.example.missing/index.html',
      `zarnext://${ID}/${ID}/nothing-here.js`,
    ]);

    const rows = [
      ['entry page ran with its script', framed.value?.greeting, 'hello from the extension'],
      ['entry page type', framed.value?.type, 'text/html'],
      ['frame load error', framed.thrown, undefined],
    ];
    for (const text of loads.value ?? []) rows.push(['refused load shows nothing secret', /not for extensions/.test(text), false]);
    rows.push(['refused loads all settled', loads.value?.length, 4]);
    assertRows(rows);
  });
});
