// Runs the bootstrap script in a stand-in for the top frame (a fake message
// handler that records posts and lets the test answer them) and checks the
// bridge's side of the transport. Prints one line per failed row; the exit
// status is the number of failures.
'use strict';
const fs = require('node:fs');
const assert = require('node:assert/strict');

const [scriptPath, key, nativeBatchPath] = process.argv.slice(2);
const source = fs.readFileSync(scriptPath, 'utf8');

class FakeElement {}

function frame({ top = true, protocol = 'zarn-app:', host = 'localhost', handler = true } = {}) {
  const posts = [];
  const pending = [];
  const window = {};
  window.top = top ? window : {};
  window.webkit = {
    messageHandlers: handler
      ? { zarnIpc: { postMessage(message) { posts.push(message); return new Promise((resolve) => pending.push(resolve)); } } }
      : {},
  };
  const document = { addEventListener() {} };
  const location = { protocol, host };
  const crypto = { getRandomValues(bytes) { bytes.forEach((_, i) => { bytes[i] = (i * 37 + 11) & 255; }); return bytes; } };
  new Function('window', 'document', 'location', 'crypto', 'Element', source)(window, document, location, crypto, FakeElement);
  // Answers the oldest unanswered post with the native side's reply text.
  const answer = (text) => pending.shift()(text);
  return { window, posts, answer };
}

const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
const tick = () => new Promise((resolve) => setImmediate(resolve));

async function main() {
  const rows = [];
  const row = (what, actual, expected) => rows.push([what, actual, expected]);

  for (const [what, options] of [
    ['a frame that is not the top frame', { top: false }],
    ['another scheme', { protocol: 'https:' }],
    ['another host', { host: 'example.invalid' }],
    ['a view without the handler', { handler: false }],
  ]) {
    row(`${what} gets no bridge`, frame(options).window.__zarnIpc, undefined);
  }

  const { window, posts, answer } = frame();
  const bridge = window.__zarnIpc;
  row('the bridge is frozen', Object.isFrozen(bridge), true);
  row('automation is off', bridge.automation, false);
  // Nothing the page can reach shows the key: no global, no bridge member,
  // not the source text of the bridge's functions.
  const reachable = Object.getOwnPropertyNames(window).filter((n) => n !== 'top').map((n) => window[n])
    .concat(Object.values(bridge));
  const shown = (v) => (typeof v === 'function' ? String(v) : JSON.stringify(v, (k, x) => (typeof x === 'function' ? String(x) : x)) ?? '');
  row('the key is in nothing the page can reach', reachable.some((v) => shown(v).includes(key)), false);
  row('the bridge cannot be replaced', (() => { try { window.__zarnIpc = {}; } catch (e) { /* strict mode */ } return window.__zarnIpc === bridge; })(), true);

  const first = settle(bridge.invoke('plugin:app|version'));
  const second = settle(bridge.invoke('pty_write', { id: 'a', data: 'ls\r' }));
  const bytes = settle(bridge.invoke('raw', new Uint8Array([1, 2, 255]).subarray(1)));
  const cyclic = {};
  cyclic.self = cyclic;
  row('arguments that cannot be encoded reject', (await settle(bridge.invoke('x', cyclic))).error?.startsWith('invalid args for command `x`'), true);
  const fourth = settle(bridge.invoke('after'));
  row('calls carry the key, one page token and consecutive numbers', posts.map((p) => [p.k === key, p.p === posts[0].p, p.s, p.c]), [
    [true, true, 0, 'plugin:app|version'], [true, true, 1, 'pty_write'], [true, true, 2, 'raw'], [true, true, 3, 'after']]);
  row('the page token is 32 hex digits', /^[0-9a-f]{32}$/.test(posts[0].p), true);
  row('no arguments are an empty object', posts[0].a, '{}');
  row('arguments go as JSON text', JSON.parse(posts[1].a), { id: 'a', data: 'ls\r' });
  row('a typed array goes as its bytes', [posts[2].a, Array.from(posts[2].b)], [undefined, [2, 255]]);
  answer('[true,"1.1.1"]');
  answer('[false,"invalid args `id` for command `pty_write`: ..."]');
  answer('[true,null]');
  answer('[false,"Command after not found"]');
  row('a result resolves', await first, { value: '1.1.1' });
  row('an error text rejects as a string', await second, { error: 'invalid args `id` for command `pty_write`: ...' });
  row('null resolves', await bytes, { value: null });
  row('unknown commands reject', await fourth, { error: 'Command after not found' });

  // A batch as the native side sends it: a header of [id, length] pairs and
  // the texts back to back.
  const deliver = (page, ids, texts) => window.__zarnIpcDeliver(page,
    JSON.stringify(ids.map((id, i) => [id, texts[i].length])), texts.join(''));
  const messages = [];
  const channel = bridge.channel((m) => messages.push(m));
  row('a channel names itself by reference', channel.ref, `__zarnChannel__:${channel.id}`);
  const page = posts[0].p;
  row('a batch for another page is refused', deliver('someone-else', [channel.id], ['"x"']), false);
  row('channel messages arrive parsed; unknown channels are reported', deliver(page, [channel.id, 99, channel.id, 99], ['"a"', '1', '{"b":2}', '2']), [99]);
  row('in order', messages, ['a', { b: 2 }]);
  row('texts of any script are cut where their lengths say', deliver(page, [channel.id, channel.id], ['"\u{1F600}é"', '"\\u0041"']), []);
  row('so each arrives whole', messages.slice(2), ['\u{1F600}é', 'A']);
  messages.splice(2);
  row('a broken text spoils only itself', deliver(page, [channel.id, channel.id], ['{', '"ok"']), []);
  row('the next text still arrives', messages.slice(2), ['ok']);
  messages.splice(2);
  channel.close();
  row('a closed channel is reported dropped', deliver(page, [channel.id], ['"late"']), [channel.id]);
  row('nothing reaches a closed channel', messages.length, 2);

  const heard = [];
  const listening = bridge.listen('auth:changed', (e) => heard.push(e));
  await tick();
  row('listen registers with the native side', [posts[4].c, JSON.parse(posts[4].a)], ['plugin:event|listen', { event: 'auth:changed', handler: 1 }]);
  answer('[true,1]');
  const unlisten = await listening;
  deliver(page, [-1, -1], ['{"event":"auth:changed","payload":{"user":null}}', '{"event":"other","payload":1}']);
  row('an event reaches its listener only', heard, [{ event: 'auth:changed', payload: { user: null } }]);
  const done = unlisten();
  row('unlisten tells the native side', [posts[5].c, JSON.parse(posts[5].a)], ['plugin:event|unlisten', { event: 'auth:changed', eventId: 1 }]);
  answer('[true,null]');
  await done;
  deliver(page, [-1], ['{"event":"auth:changed","payload":2}']);
  row('no events after unlisten', heard.length, 1);

  // A batch the native side encoded (its header counts lengths in UTF-8
  // terms turned into the page's units) reaches channel 1 whole.
  if (nativeBatchPath) {
    const native = JSON.parse(fs.readFileSync(nativeBatchPath, 'utf8'));
    const fresh = frame();
    const got = [];
    fresh.window.__zarnIpc.channel((m) => got.push(m));
    fresh.window.__zarnIpc.invoke('learn-the-page-token');
    const dropped = fresh.window.__zarnIpcDeliver(fresh.posts[0].p, native.header, native.body);
    row('a natively encoded batch is cut right', [dropped, got], [[], native.expected]);
  }

  let failures = 0;
  for (const [what, actual, expected] of rows) {
    try {
      assert.deepStrictEqual(actual, expected);
    } catch {
      failures += 1;
      console.log(`FAIL ${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
    }
  }
  console.log(`${rows.length - failures}/${rows.length} rows passed`);
  process.exit(failures);
}

main().catch((e) => { console.log(`FAIL harness: ${e.stack}`); process.exit(100); });
