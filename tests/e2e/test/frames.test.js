// Only the main page may call the native side. Frames inside it — a
// sandboxed document, a data: document and a page of another origin served
// over loopback — have no bridge, cannot reach the main page's bridge, and
// are refused when they post to the message handler themselves, with or
// without a made-up key.

import assert from 'node:assert/strict';
import { once } from 'node:events';
import { createServer } from 'node:http';
import { after, before, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage, invoke } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';

// Runs inside each frame: looks for a way in and reports what it found to
// the main page with postMessage. Kept free of outer variables: it is sent
// as source text.
function probeFrame(label) {
  const report = (result) => parent.postMessage({ zarnFrameProbe: label, result }, '*');
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zarnIpc;
  const seen = {
    ownBridge: typeof window.__zarnIpc,
    ownTestBridge: typeof window.__zarnTest,
    ownDeliver: typeof window.__zarnIpcDeliver,
    handler: typeof handler,
  };
  try { seen.parentBridge = typeof parent.__zarnIpc; } catch (e) { seen.parentBridge = 'blocked'; }
  try { seen.parentTestBridge = typeof parent.__zarnTest; } catch (e) { seen.parentTestBridge = 'blocked'; }
  if (!handler) { report({ seen, posts: [] }); return; }
  // Posts shaped like the bridge's own calls, minus the right key.
  const forged = [
    { p: 'frame', s: 0, c: 'plugin:app|version', a: '{}' },
    { k: '', p: 'frame', s: 0, c: 'plugin:app|version', a: '{}' },
    { k: '0'.repeat(64), p: 'frame', s: 0, c: 'plugin:app|version', a: '{}' },
    { k: 'f'.repeat(64), p: 'frame', s: 1, c: 'nope', a: '{}' },
    'plugin:app|version',
  ];
  const outcome = (post) => new Promise((resolve) => {
    let answer;
    try { answer = handler.postMessage(post); } catch (e) { resolve({ kind: 'threw' }); return; }
    if (!answer || typeof answer.then !== 'function') { resolve({ kind: 'no answer' }); return; }
    // The refusal comes at once; the wait only bounds a broken handler.
    const timer = setTimeout(() => resolve({ kind: 'no answer' }), 10000);
    answer.then((text) => {
      clearTimeout(timer);
      let reply;
      try { reply = JSON.parse(text); } catch (e) { reply = text; }
      resolve(Array.isArray(reply) && reply[0] === false ? { kind: 'refused', text: reply[1] } : { kind: 'result', reply });
    }, () => { clearTimeout(timer); resolve({ kind: 'rejected' }); });
  });
  Promise.all(forged.map(outcome)).then((posts) => report({ seen, posts }));
}

const probeSource = (label) => `<!doctype html><script>(${probeFrame})(${JSON.stringify(label)});</script>`;

// In the main page: adds the frame and waits for its report.
async function frameReport(browser, label, frame) {
  const result = await inPage(browser, async (name, spec) => {
    const reported = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no report from the ${name} frame`)), 15000);
      window.addEventListener('message', function onMessage(event) {
        if (!event.data || event.data.zarnFrameProbe !== name) return;
        window.removeEventListener('message', onMessage);
        clearTimeout(timer);
        resolve(event.data.result);
      });
    });
    const iframe = document.createElement('iframe');
    if (spec.sandbox !== undefined) iframe.setAttribute('sandbox', spec.sandbox);
    if (spec.srcdoc !== undefined) iframe.srcdoc = spec.srcdoc;
    if (spec.src !== undefined) iframe.src = spec.src;
    document.body.appendChild(iframe);
    return reported;
  }, label, frame);
  assert.equal(result.thrown, undefined, `${label}: ${result.thrown}`);
  return result.value;
}

describe('frames inside the main page', () => {
  const current = freshAppPerTest();
  let server;
  let foreignUrl;

  // A page of another origin, as a remote frame would be.
  before(async () => {
    server = createServer((request, response) => {
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(probeSource('other origin'));
    });
    server.listen(0, '127.0.0.1');
    await once(server, 'listening');
    foreignUrl = `http://127.0.0.1:${server.address().port}/frame.html`;
  });
  after(() => server?.close());

  it('cannot call commands, whatever they post', async () => {
    const { browser } = current.app;
    await browser.setTimeout({ script: 30_000 });
    const frames = [
      ['sandboxed', { sandbox: 'allow-scripts', srcdoc: probeSource('sandboxed') }],
      ['data URL', { src: `data:text/html,${encodeURIComponent(probeSource('data URL'))}` }],
      ['other origin', { src: foreignUrl }],
    ];
    const rows = [];
    for (const [label, frame] of frames) {
      const { seen, posts } = await frameReport(browser, label, frame);
      rows.push([`${label}: own bridge`, seen.ownBridge, 'undefined']);
      rows.push([`${label}: own test bridge`, seen.ownTestBridge, 'undefined']);
      rows.push([`${label}: own delivery entry`, seen.ownDeliver, 'undefined']);
      // Another origin's window either throws on access or shows nothing.
      rows.push([`${label}: main page's bridge`, seen.parentBridge, /^(blocked|undefined)$/]);
      rows.push([`${label}: main page's test bridge`, seen.parentTestBridge, /^(blocked|undefined)$/]);
      // A frame that sees the handler gets the handler's refusal for every
      // forged post: silence or a late answer is no refusal.
      if (seen.handler !== 'undefined') {
        posts.forEach((post, i) => {
          rows.push([`${label}: forged post ${i}`, post, { kind: 'refused', text: 'IPC message refused' }]);
        });
      }
    }
    // The refusals leave the main page's own bridge working.
    rows.push(['main page still answered', await invoke(browser, 'plugin:app|version'), { ok: true, value: '1.1.1' }]);
    assertRows(rows);
  });
});
