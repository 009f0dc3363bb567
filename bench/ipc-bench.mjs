// Figures for the page ↔ native path of the test-mode program: IPC round trip
// latency and rate (one call after another, and 2,000 at once), cold start
// from exec to the first painted frame, and resident memory at idle.
//
// performance.now() ticks in whole milliseconds in this web engine, so calls
// are timed in batches and each batch's mean is one sample. Started by
// bench/ipc, which provides the display and the program's path.

import { launchApp } from '../tests/e2e/lib/app.js';
import { inPage, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { descendantsOf, residentKiB, startedAtSecondsSinceBoot } from '../tests/e2e/lib/processes.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { summary } from './lib/figures.mjs';
import { readFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { setTimeout as delay } from 'node:timers/promises';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const settings = {
  command: process.env.ZARN_BENCH_COMMAND ?? 'plugin:app|version',
  batches: quick ? 20 : 200,
  batchSize: 50,
  burst: 2000,
  bursts: quick ? 3 : 10,
  coldStarts: quick ? 2 : 5,
};

const ms = (v) => `${v.toFixed(3)} ms`;
const rate = (v) => `${Math.round(v).toLocaleString('en-US')} calls/s`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

// In the page: `batches` batches of `size` calls, each awaited before the next.
async function sequential(browser, transport, command, batches, size) {
  return inPage(browser, async (kind, cmd, batchCount, batchSize) => {
    const call = kind === 'bridge'
      ? () => window.__zarnTest.invoke(cmd)
      : () => window.__zarnBenchBare(cmd);
    for (let i = 0; i < 20; i += 1) await call(); // warm the path
    const means = [];
    const started = performance.now();
    for (let b = 0; b < batchCount; b += 1) {
      const t0 = performance.now();
      for (let i = 0; i < batchSize; i += 1) await call();
      means.push((performance.now() - t0) / batchSize);
    }
    return { means, total: performance.now() - started };
  }, transport, command, batches, size);
}

// In the page: `count` calls issued at once; the time until the last answer,
// and each call's own time from issue to answer.
async function burst(browser, transport, command, count) {
  return inPage(browser, async (kind, cmd, n) => {
    const call = kind === 'bridge'
      ? () => window.__zarnTest.invoke(cmd)
      : () => window.__zarnBenchBare(cmd);
    const latencies = new Array(n);
    const t0 = performance.now();
    await Promise.all(Array.from({ length: n }, (_, i) => call().then(() => { latencies[i] = performance.now() - t0; })));
    return { total: performance.now() - t0, latencies };
  }, transport, command, count);
}

// The bare transport: a post to the IPC message handler without the launch
// key. The program answers it at once with its refusal, so the round trip is
// the web engine's message-with-reply path plus the key check, without the
// page's call queue, routing or any command. Installed as
// window.__zarnBenchBare; false when the handler is not there.
async function installBareTransport(browser) {
  const found = await inPage(browser, async () => {
    const handlers = window.webkit && window.webkit.messageHandlers;
    const handler = handlers && handlers.zarnIpc;
    if (!handler) return false;
    window.__zarnBenchBare = () => handler.postMessage({});
    const reply = JSON.parse(await window.__zarnBenchBare());
    return Array.isArray(reply) && reply[0] === false;
  });
  return found.value === true;
}

async function measureIpc(app, transport) {
  const { browser } = app;
  await browser.setTimeout({ script: 300_000 });
  const seq = await sequential(browser, transport, settings.command, settings.batches, settings.batchSize);
  if (seq.thrown) throw new Error(`${transport}: ${seq.thrown}`);
  const seqSummary = summary(seq.value.means);
  const calls = settings.batches * settings.batchSize;
  const burstRates = [];
  const burstLatencies = [];
  for (let i = 0; i < settings.bursts; i += 1) {
    const result = await burst(browser, transport, settings.command, settings.burst);
    if (result.thrown) throw new Error(`${transport}: ${result.thrown}`);
    burstRates.push(settings.burst / (result.value.total / 1000));
    burstLatencies.push(...result.value.latencies);
  }
  return {
    sequential: { ...seqSummary, rate: calls / (seq.value.total / 1000) },
    burst: { rate: summary(burstRates), latency: summary(burstLatencies) },
  };
}

function printIpc(name, figures) {
  const s = figures.sequential;
  const b = figures.burst;
  console.log(`${name}, one call after another (${settings.batches} batches of ${settings.batchSize}, batch means):`);
  console.log(`  p50 ${ms(s.p50)}  p99 ${ms(s.p99)}  min ${ms(s.min)}  max ${ms(s.max)}  ->  ${rate(s.rate)}`);
  console.log(`${name}, ${settings.burst} at once (${settings.bursts} bursts):`);
  console.log(`  rate p50 ${rate(b.rate.p50)}  best ${rate(b.rate.max)}  worst ${rate(b.rate.min)}`);
  console.log(`  time to each answer p50 ${ms(b.latency.p50)}  p99 ${ms(b.latency.p99)}`);
}

// Seconds since boot of "now", to place the program's start (from /proc) on
// the same clock as the page's timestamps.
function bootEpochMs() {
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return Date.now() - uptime * 1000;
}

// One cold start: exec of the program (its start time in /proc, 10 ms
// resolution) to the first animation frame after the page has loaded, read
// from the page's own clock; and exec to the first script the driver ran.
async function coldStart() {
  const launchedAt = Date.now();
  const app = await launchApp();
  try {
    const firstScriptAt = Date.now();
    await waitForTestBridge(app.browser);
    const bridgeAt = Date.now();
    const page = await inPage(app.browser, async () => {
      if (document.readyState !== 'complete') await new Promise((r) => addEventListener('load', r, { once: true }));
      const nav = performance.getEntriesByType('navigation')[0];
      const paintAt = await new Promise((r) => requestAnimationFrame(() => r(performance.now())));
      // The interface marks "zarn-interactive" once its main view is up.
      const deadline = performance.now() + 15000;
      let mark;
      while (!(mark = performance.getEntriesByName('zarn-interactive')[0]) && performance.now() < deadline) {
        await new Promise((r) => setTimeout(r, 20));
      }
      return { origin: performance.timeOrigin, paintAt, loadEnd: nav ? nav.loadEventEnd : null, interactiveAt: mark ? mark.startTime : null };
    });
    if (page.thrown) throw new Error(page.thrown);
    const execAt = bootEpochMs() + startedAtSecondsSinceBoot(app.pid) * 1000;
    const rss = await idleMemory(app);
    return {
      execToPaint: page.value.origin + page.value.paintAt - execAt,
      execToLoad: page.value.loadEnd === null ? null : page.value.origin + page.value.loadEnd - execAt,
      execToInteractive: page.value.interactiveAt === null ? null : page.value.origin + page.value.interactiveAt - execAt,
      execToFirstScript: firstScriptAt - execAt,
      execToBridge: bridgeAt - execAt,
      driverToFirstScript: firstScriptAt - launchedAt,
      rss,
    };
  } finally {
    await app.close();
  }
}

// Resident memory once it has stopped moving (two looks 250 ms apart within
// 1 %), or as it stands after 10 s.
async function idleMemory(app) {
  const read = () => {
    const webProcesses = descendantsOf(app.pid).filter((p) => p.comm.startsWith('WebKitWebProces'));
    const network = descendantsOf(app.pid).filter((p) => p.comm.startsWith('WebKitNetworkPr'));
    const sum = (list) => list.reduce((total, p) => total + (residentKiB(p.pid) ?? 0), 0);
    return { program: residentKiB(app.pid) ?? 0, web: sum(webProcesses), network: sum(network), webCount: webProcesses.length };
  };
  let last = read();
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    await delay(250);
    const now = read();
    const steady = Math.abs(now.program - last.program) <= last.program * 0.01
      && Math.abs(now.web - last.web) <= Math.max(1, last.web) * 0.01;
    last = now;
    if (steady) break;
  }
  return last;
}

async function main() {
  console.log(`IPC benchmark: ${process.env.ZARN_BINARY}${quick ? ' (quick)' : ''}`);
  console.log(`command: ${settings.command}`);
  // Figures from a busy machine are not comparable with a quiet one's.
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`machine: ${availableParallelism()} cores, load average ${load}`);

  const app = await launchApp();
  try {
    await waitForTestBridge(app.browser);
    await waitFor('the page to finish loading', () => app.browser.execute(() => document.readyState === 'complete'));
    printIpc('invoke through the bridge', await measureIpc(app, 'bridge'));
    if (await installBareTransport(app.browser)) {
      printIpc('bare transport (keyless post, answered with the refusal)', await measureIpc(app, 'bare'));
    } else {
      console.log('bare transport: no "zarnIpc" message handler in the page, nothing to compare');
    }
  } finally {
    await app.close();
  }

  const starts = [];
  for (let i = 0; i < settings.coldStarts; i += 1) starts.push(await coldStart());
  const pick = (key) => summary(starts.map((s) => s[key]).filter((v) => v !== null));
  console.log(`cold start (${starts.length} launches, each with a fresh home; exec time from /proc, ±10 ms):`);
  for (const [key, label] of [
    ['execToPaint', 'exec -> first frame after load'],
    ['execToLoad', 'exec -> page load event end'],
    ['execToInteractive', 'exec -> main view interactive (zarn-interactive mark)'],
    ['execToFirstScript', 'exec -> driver session ready'],
    ['execToBridge', 'exec -> test bridge answers'],
  ]) {
    const s = pick(key);
    if (s.n) console.log(`  ${label}: p50 ${ms(s.p50)}  min ${ms(s.min)}  max ${ms(s.max)}`);
  }
  const last = starts.at(-1).rss;
  const programRss = summary(starts.map((s) => s.rss.program));
  const webRss = summary(starts.map((s) => s.rss.web));
  const networkRss = summary(starts.map((s) => s.rss.network));
  console.log('resident memory at idle (VmRSS, p50 of the launches):');
  console.log(`  program ${mib(programRss.p50)}  web process${last.webCount === 1 ? '' : `es (${last.webCount})`} ${mib(webRss.p50)}  network process ${mib(networkRss.p50)}`);
}

main().catch((error) => {
  console.error(`ipc benchmark failed: ${error.message}`);
  process.exitCode = 1;
});
