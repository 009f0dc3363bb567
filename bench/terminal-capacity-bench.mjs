// How much the terminal panes carry in the real window (started by
// bench/terminal-capacity, which provides the display and the program's path):
//
// - memory: 1 GiB printed through one pane (`cat` of a 64 MiB file sixteen
//   times); the web process's memory after the first 64 MiB and after the
//   whole GiB, next to the same pane before any output. The scrollback is
//   bounded, so the GiB should cost within 20 % of the 64 MiB. The engine
//   collects its JavaScript heap in full only now and then, and between two
//   full collections it carries hundreds of MiB that young ones kept: so
//   each sample is taken as it stands and again once the page's heap has
//   been collected in full (the test-mode program's page offers that call)
//   and the process has settled, and the verdict goes by the second.
// - sixteen: sixteen panes each printing 64 MiB of its own text at once;
//   each widget's text, as it was handed it, byte-exact against its source
//   (SHA-256 in the page against SHA-256 here), and the time it took, next
//   to the first of them printing its text alone.
//
// The window test terminal-flood does the sixteen panes with 1 MiB each.

import { createWriteStream, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { once } from 'node:events';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { launchApp } from '../tests/e2e/lib/app.js';
import { inPage, setScriptTimeout, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { proportionalKiB, residentKiB } from '../tests/e2e/lib/processes.js';
import { dismissWelcome } from '../tests/e2e/lib/ui.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { collectionLogEnv, followCollections } from './lib/engineCollections.mjs';
import { streamedSha256Source } from './lib/pageSha256.mjs';
import { grid, showTerminals, webProcesses, webProcessKiB } from './lib/terminalPanes.mjs';
import { reader } from './lib/terminalReader.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const MIB = 1024 * 1024;
const perPane = (quick ? 4 : 64) * MIB;
const repeats = 16; // 1 GiB through one pane (64 MiB in a quick run)
const PANES = 16;
const parts = new Set((process.env.ZARN_BENCH_ONLY ?? 'memory,sixteen').split(',').map((p) => p.trim()));

const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const load = () => readFileSync('/proc/loadavg', 'utf8').trim().split(' ').slice(0, 3).join(' ');
const progress = (text) => process.stderr.write(`  … ${text}\n`);

const sum = (pids, read) => pids.reduce((total, p) => total + (read(p.pid) ?? 0), 0);

// The web process's resident and proportional memory as it stands, and
// again after a full collection of the page's JavaScript heap, once the
// resident figure has stopped moving (the engine hands freed pages back to
// the system a little later); with the heap that collection left.
async function memorySample(app) {
  const now = () => { const pids = webProcesses(app); return { rss: sum(pids, residentKiB), pss: sum(pids, proportionalKiB) }; };
  const raw = now();
  const asked = Date.now();
  const answer = await inPage(app.browser, 'async () => window.__zarnCollectGarbage()');
  if (answer.thrown) throw new Error(`no full collection in the page (is this the test-mode build?): ${answer.thrown}`);
  let collected = now();
  for (let waited = 0; waited < 20_000; waited += 1000) {
    await delay(1000);
    const next = now();
    const still = Math.abs(next.rss - collected.rss) < 1024;
    collected = next;
    if (still) break;
  }
  const full = app.collections.since(asked).find((c) => c.full);
  return { raw, collected, heapKiB: full?.afterKiB };
}

// A pane's text: numbered lines that differ from pane to pane between a
// first and a last line; every third line has colour escapes and characters
// of two, three and four bytes, so messages also end inside a character or
// a sequence. Written to `file`; answers the SHA-256 of the text as the
// terminal hands it on (lines ending in "\r\n"), its length in the page's
// string units and in bytes as the pane counts its output.
async function writeSource(file, pane, bytes) {
  const out = createWriteStream(file);
  const hash = createHash('sha256');
  let units = 0;
  let shownBytes = 0;
  let written = 0;
  const wide = (i) => (i % 3 === 0 ? `\x1b[38;5;${i % 256}mé→😀\x1b[0m` : '');
  const put = async (text) => {
    const shown = text.replaceAll('\n', '\r\n');
    hash.update(shown, 'utf8');
    units += shown.length;
    shownBytes += Buffer.byteLength(shown);
    written += Buffer.byteLength(text);
    if (!out.write(text)) await once(out, 'drain');
  };
  await put(`@@first ${pane}@@\n`);
  for (let i = 0; written < bytes;) {
    const lines = [];
    for (let n = 0; n < 4096; n += 1, i += 1) {
      lines.push(`pane ${pane} line ${String(i).padStart(8, '0')} ${'abcdefghijklmnopqrstuvwxyz'.slice(i % 26)}${wide(i)}#${'0123456789'.repeat(3)}\n`);
    }
    await put(lines.join(''));
  }
  await put(`@@last ${pane}@@\n`);
  out.end();
  await once(out, 'finish');
  return { sha256: hash.digest('hex'), units, shownBytes, bytes: written };
}

// Until the pane's widget has been handed `bytes` more than `from` and has
// parsed all of it.
async function waitParsed(browser, id, from, units, timeout) {
  await waitFor(`${id} to parse its output`, () => reader(browser, (t, b, f, u) =>
    t.outputLength(b) - f >= u && t.pendingLength(b) === 0, id, from, units), { timeout, interval: 500 });
}

async function memory(app, folder) {
  const { browser } = app;
  const file = join(folder, 'mem.txt');
  const source = await writeSource(file, 0, perPane);
  const one = grid('mem', 1);
  await showTerminals(browser, folder, 'memory', one);
  const [id] = one.ids;
  await delay(3000);
  const idle = await memorySample(app);
  const from = await reader(browser, (t, b) => t.outputLength(b), id);
  const started = Date.now();
  await reader(browser, (t, b, data) => t.input(b, data), id, `cat '${file}'\r`);
  await waitParsed(browser, id, from, source.shownBytes, 600_000);
  const firstMs = Date.now() - started;
  await delay(3000);
  const after64 = await memorySample(app);
  const from2 = await reader(browser, (t, b) => t.outputLength(b), id);
  const rest = Date.now();
  await reader(browser, (t, b, data) => t.input(b, data), id,
    `for i in $(seq ${repeats - 1}); do cat '${file}'; done\r`);
  let peak = after64.raw.rss;
  const sampler = setInterval(() => { peak = Math.max(peak, webProcessKiB(app)); }, 500);
  await waitParsed(browser, id, from2, source.shownBytes * (repeats - 1), 3_600_000).finally(() => clearInterval(sampler));
  const allMs = Date.now() - started;
  const collections = app.collections.since(rest);
  await delay(3000);
  const afterAll = await memorySample(app);
  rmSync(file);
  return { idle, after64, afterAll, peak, collections, bytes64: source.bytes, bytesAll: source.bytes * repeats, firstMs, allMs };
}

// Prints each pane's text at once (each waits for the `go` file) and hashes
// what its widget is handed as it goes: every couple of seconds the page
// hands each pane's recording so far to the pane's hasher and starts the
// recording afresh, so the page never holds more than a few seconds of
// output. Answers the time from the go to the last pane parsed, and each
// pane's { units, sha256 } (null when its markers never went through).
const DRAIN_MS = 2000;

async function printAtOnce(browser, folder, panes, go) {
  await reader(browser, `(t, panes) => {
    const hasher = (${streamedSha256Source});
    window.__zarnBenchHashers = new Map(panes.map(({ id, pane }) => [id, hasher(\`@@first \${pane}@@\`, \`@@last \${pane}@@\`)]));
    return true;
  }`, panes);
  const watched = [];
  for (const { id, pane, source } of panes) {
    await reader(browser, (t, b) => t.record(b), id);
    watched.push({ id, bytes: source.shownBytes, from: await reader(browser, (t, b) => t.outputLength(b), id) });
    await reader(browser, (t, b, data) => t.input(b, data), id,
      `while [ ! -e '${folder}/${go}' ]; do sleep 0.02; done; cat '${folder}/p${pane}.txt'\r`);
  }
  await delay(1000);
  const started = Date.now();
  createWriteStream(join(folder, go)).end();
  const drain = () => reader(browser, `(t, watched) => watched.map(({ id, from, bytes }) => {
    const hasher = window.__zarnBenchHashers.get(id);
    const pieces = t.recordedPieces(id);
    t.record(id);
    hasher.add(pieces ?? []);
    return { parsed: t.outputLength(id) - from >= bytes && t.pendingLength(id) === 0, result: hasher.result };
  })`, watched);
  for (;;) {
    const states = await drain();
    if (states.every((s) => s.parsed)) {
      await reader(browser, () => void delete window.__zarnBenchHashers);
      return { ms: Date.now() - started, results: states.map((s) => s.result) };
    }
    if (Date.now() - started > 3_600_000) throw new Error(`the panes did not parse their output within an hour`);
    await delay(DRAIN_MS);
  }
}

async function sixteen(app, folder) {
  const { browser } = app;
  const layout = grid('s', PANES);
  const sources = [];
  for (let pane = 0; pane < PANES; pane += 1) sources.push(await writeSource(join(folder, `p${pane}.txt`), pane, perPane));
  await showTerminals(browser, folder, 'sixteen', layout);
  const panes = layout.ids.map((id, pane) => ({ id, pane, source: sources[pane] }));
  // The reference: the first pane printing its text alone, the same way.
  const alone = await printAtOnce(browser, folder, panes.slice(0, 1), 'go-alone');
  const together = await printAtOnce(browser, folder, panes, 'go');
  for (let pane = 0; pane < PANES; pane += 1) rmSync(join(folder, `p${pane}.txt`));
  const check = (got, source, pane) => ({ pane, got, expected: source, exact: got?.sha256 === source.sha256 });
  return {
    alone: { ms: alone.ms, ...check(alone.results[0], sources[0], 0) },
    ms: together.ms,
    results: together.results.map((got, pane) => check(got, sources[pane], pane)),
    bytes: sources.reduce((sum, s) => sum + s.bytes, 0),
  };
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), 'zarn-capacity-bench-'));
  const app = await launchApp({ startTimeout: 900_000, env: collectionLogEnv });
  app.collections = followCollections(app.driver.driver.stderr);
  try {
    await waitForTestBridge(app.browser);
    await setScriptTimeout(app.browser, 3_600_000);
    await dismissWelcome(app.browser);
    console.log(`terminal capacity (load before ${load()})`);
    if (parts.has('memory')) {
      progress(`${repeats} × ${perPane / MIB} MiB through one pane`);
      const mem = await memory(app, folder);
      const first = `after ${(mem.bytes64 / MIB).toFixed(0)} MiB`;
      const whole = `after ${(mem.bytesAll / MIB).toFixed(0)} MiB`;
      const percent = (ratio) => `${ratio >= 1 ? '+' : ''}${((ratio - 1) * 100).toFixed(1)} %`;
      const figures = (pick) => `before output ${mib(pick(mem.idle))}   ${first} ${mib(pick(mem.after64))}   ${whole} ${mib(pick(mem.afterAll))}` +
        `   (${percent(pick(mem.afterAll) / pick(mem.after64))})`;
      const heap = (sample) => (sample.heapKiB === undefined ? '?' : mib(sample.heapKiB));
      console.log(`  web process after a full collection   RSS: ${figures((m) => m.collected.rss)}`);
      console.log(`                                        PSS: ${figures((m) => m.collected.pss)}`);
      console.log(`    the JavaScript heap that collection left: before output ${heap(mem.idle)}   ${first} ${heap(mem.after64)}   ${whole} ${heap(mem.afterAll)}`);
      console.log(`  as it stood, before that collection   RSS: ${figures((m) => m.raw.rss)}`);
      const ratio = mem.afterAll.collected.rss / mem.after64.collected.rss;
      console.log(`  the whole against the first, collected: ${percent(ratio)} (${ratio <= 1.2 ? 'within' : 'NOT within'} 20 %)   ` +
        `${((mem.bytesAll / MIB) / (mem.allMs / 1000)).toFixed(1)} MiB/s over the whole, the first part in ${(mem.firstMs / 1000).toFixed(1)} s (load ${load()})`);
      // What the engine did on its own while the rest of the GiB ran.
      const full = mem.collections.filter((c) => c.full);
      const most = Math.max(0, ...mem.collections.map((c) => c.beforeKiB));
      console.log(`  during the rest of the output the engine's own full collections left ${full.map((c) => mib(c.afterKiB)).join(', ') || 'none'}; ` +
        `the heap reached ${mib(most)} before a collection, and the process ${mib(mem.peak)} at its largest`);
    }
    if (parts.has('sixteen')) {
      progress(`${PANES} panes × ${perPane / MIB} MiB at once`);
      const many = await sixteen(app, folder);
      const exact = many.results.filter((r) => r.exact).length;
      const rate = (bytes, ms) => `${((bytes / MIB) / (ms / 1000)).toFixed(1)} MiB/s`;
      console.log(`  ${PANES} panes × ${(perPane / MIB).toFixed(0)} MiB at once: ${(many.ms / 1000).toFixed(1)} s ` +
        `(${rate(many.bytes, many.ms)} together); SHA-256 exact in ${exact} of ${PANES} (load ${load()})`);
      console.log(`  reference, the first pane alone: ${(many.alone.ms / 1000).toFixed(1)} s (${rate(many.alone.expected.bytes, many.alone.ms)}); ` +
        `SHA-256 ${many.alone.exact ? 'exact' : 'NOT exact'}`);
      for (const r of [...many.results, { ...many.alone, pane: '0 alone' }].filter((x) => !x.exact)) {
        console.log(`    pane ${r.pane}: got ${r.got ? `${r.got.units} units ${r.got.sha256}` : 'no text between the markers'}, ` +
          `source ${r.expected.units} units ${r.expected.sha256}`);
      }
      if (exact !== PANES || !many.alone.exact) process.exitCode = 1;
    }
  } finally {
    await app.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
