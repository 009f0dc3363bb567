// Figures for the terminal pane in the real window (started by
// bench/terminal-pane, which provides the display and the program's path):
//
// - the pty floor: `cat` of the same file on a terminal drained with
//   read(8192) by a small C program built here, and the bytes of a session
//   reaching the page on a channel that only counts them;
// - the widget alone: the same characters written straight into a bare
//   widget in the same page, with each renderer, write size and the options
//   that matter, to choose the pane's by data (the pane's renderer is
//   chosen from the page's GL; the bare widget draws with the same one);
// - throughput: 64 MiB of plain text and of escape-heavy text printed by
//   `cat` in a pane, from the keystroke until the widget has parsed the last
//   of it, next to the bare widget with the pane's settings and the floor;
// - sixteen panes printing at once: their total rate next to one pane's;
// - key-to-echo latency: a key put into the widget until its echo is
//   parsed, idle and while three other panes flood their terminals, with
//   where its time goes and the frame intervals meanwhile; and with other
//   settings of how the flooding panes are served while someone types; idle
//   with the panes drawn by each renderer;
// - resident memory of the web process with 1 and with 16 terminal panes,
//   and with the 16 drawn by each renderer.
//
// performance.now() ticks in whole milliseconds in this web engine, so the
// latencies are whole milliseconds.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as delay } from 'node:timers/promises';
import { launchApp } from '../tests/e2e/lib/app.js';
import { setScriptTimeout, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { dismissWelcome, leaf, split } from '../tests/e2e/lib/ui.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { percentile } from './lib/figures.mjs';
import { profiled, withCpu } from './lib/cpuTime.mjs';
import { dmabufKeptOn, driverlessTerminal } from './lib/driverlessTerminal.mjs';
import { reader } from './lib/terminalReader.mjs';
import { grid, showTerminals, webProcessKiB } from './lib/terminalPanes.mjs';
import { inTurns } from './lib/turns.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const MIB = 1024 * 1024;
const settings = {
  bytes: (quick ? 4 : 64) * MIB, variantBytes: (quick ? 2 : 16) * MIB, perPaneOfSixteen: (quick ? 0.25 : 4) * MIB,
  latencySamples: quick ? 40 : 300,
  // The widget and stage rows run this many times, in turns, in one order and
  // then the other: on a shared machine one run of a row can be 3 × slower
  // than the next of the same row, so each prints its best and its median.
  rounds: Number(process.env.ZARN_BENCH_ROUNDS ?? (quick ? 1 : 3)),
};
const here = dirname(fileURLToPath(import.meta.url));
// ZARN_BENCH_ONLY=widget,latency (any of memory, sixteen, widget, stages,
// throughput, latency, typing, driverless) runs only those parts, to measure
// one change quickly.
const parts = new Set((process.env.ZARN_BENCH_ONLY ?? 'memory,sixteen,widget,stages,throughput,latency,typing,driverless').split(',').map((p) => p.trim()));

// One of the small C reference programs in terminal-pane-refs, built into
// `folder` for this run.
function buildReference(folder, name) {
  const program = join(folder, name);
  execFileSync('cc', ['-O2', '-o', program, join(here, `terminal-pane-refs/${name}.c`), '-lutil']);
  return program;
}

// The floor program, built for this run.
const buildPtyFloor = (folder) => buildReference(folder, 'pty-floor');

function ptyFloor(program, file) {
  const [bytes, seconds] = execFileSync(program, [file], { encoding: 'utf8' }).trim().split(' ').map(Number);
  return { bytes, ms: seconds * 1000 };
}

// The benchmark's text, made the same way here (for the file `cat` prints)
// and in the page (for the bare widget). Lines end in "\n" in the file; the
// terminal turns them into "\r\n", so the page's copy has those.
function makeText(kind, bytes, lineEnd) {
  const plainLine = 'the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  const colours = [];
  for (let i = 0; i < 16; i += 1) colours.push(`\x1b[38;5;${16 + i * 13}m${'ab'.repeat(1 + (i % 3))}\x1b[1;4m#\x1b[0m`);
  const escapeLine = colours.join('');
  const line = (kind === 'plain' ? plainLine : escapeLine) + '\n';
  const count = Math.floor(bytes / line.length);
  return { text: line.slice(0, -1) + lineEnd, count };
}

const mbps = (chars, ms) => `${((chars / MIB) / (ms / 1000)).toFixed(1)} MiB/s`;
const cpuPerMib = (cpuMs, chars) => `${(cpuMs / (chars / MIB)).toFixed(0).padStart(4)} ms/MiB`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

const screen = (browser, id) => reader(browser, (t, blockId) => t.text(blockId), id);

async function waitForPrompt(browser, id) {
  await waitFor(`a prompt in ${id}`, async () => /[$#]\s*$/.test(((await screen(browser, id)) ?? '').trimEnd()), { timeout: 30_000 });
}

async function typeCommand(browser, id, line) {
  await reader(browser, (t, blockId, data) => t.input(blockId, data), id, `${line}\r`);
}

// The panes' renderer: what the page's GL is and what the panes draw with;
// `kind` draws them all with that one (null: the choice again).
const panesRenderer = (browser, kind) => reader(browser, (t, k) => (k === 'as it is' ? t.renderer() : t.renderer(k)), kind === undefined ? 'as it is' : kind);

async function memory(app, folder) {
  const one = grid('m', 1);
  await showTerminals(app.browser, folder, 'mem1', one);
  await delay(3000);
  const withOne = webProcessKiB(app);
  const sixteen = grid('m', 16);
  await showTerminals(app.browser, folder, 'mem16', sixteen);
  await delay(3000);
  const withSixteen = webProcessKiB(app);
  const byRenderer = {};
  for (const kind of ['webgl', 'dom']) {
    await panesRenderer(app.browser, kind);
    await delay(3000);
    byRenderer[kind] = webProcessKiB(app);
  }
  await panesRenderer(app.browser, null);
  return { withOne, withSixteen, byRenderer };
}

// From the keystroke until the widget has parsed `expected` characters more.
async function paneThroughput(browser, id, file, expected) {
  return reader(browser, async (t, blockId, command, chars) => {
    // The keyboard in the pane, as it is for someone who typed the command.
    document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .zarn-terminal-host textarea`)?.focus();
    const start = t.outputLength(blockId);
    const t0 = performance.now();
    t.input(blockId, command);
    // The time the widget had nothing to parse once output had begun (seen
    // at each look): the pane waiting on its session, not parsing.
    let emptyMs = 0;
    let last = t0;
    for (;;) {
      await new Promise((resolve) => setTimeout(resolve, 5));
      const now = performance.now();
      const got = t.outputLength(blockId) - start;
      const pending = t.pendingLength(blockId);
      if (got >= chars && pending === 0) break;
      if (got > 0 && pending === 0) emptyMs += now - last;
      last = now;
    }
    const pane = document.querySelector(`.zarn-pane[data-block-id="${blockId}"]`);
    return { ms: performance.now() - t0, received: t.outputLength(blockId) - start, emptyMs, focused: Boolean(pane?.contains(document.activeElement)) };
  }, id, `cat '${file}'\r`, expected);
}

// A session of its own whose channel only counts what reaches the page: from
// the command until its end marker has come.
async function pageChannelThroughput(browser, folder, file) {
  return reader(browser, async (t, cwd, path) => {
    const { invoke, Channel } = window.__zarnTest;
    let chars = 0;
    let seen = '';
    let ended;
    const end = new Promise((resolve) => { ended = resolve; });
    const channel = new Channel((data) => {
      chars += data.length;
      seen = (seen + String.fromCharCode(...data.subarray(-64))).slice(-64); // the end only: the output is ASCII
      if (seen.includes('END-OF-CAT')) ended();
    }, { bytes: true });
    const answer = await invoke('pty_spawn', { shell: 'bash', cwd, distro: null, env: null });
    const id = typeof answer === 'string' ? answer : answer.id;
    await invoke('pty_attach_stream', { id, channel, replay: false });
    await new Promise((resolve) => setTimeout(resolve, 1500)); // the shell's start-up output
    const before = chars;
    const t0 = performance.now();
    await invoke('pty_write', { id, data: `stty -echo; cat '${path}'; printf 'END-OF-%s' CAT\r` });
    await end;
    const ms = performance.now() - t0;
    await invoke('pty_kill', { id });
    channel.close?.();
    return { ms, chars: chars - before };
  }, folder, file);
}

// The same echo on a bare terminal, with no program in the way (what the
// kernel's terminal, `cat` and this machine's wake-ups take alone), timed
// to the microsecond by a small C program built here, keys as far apart as
// the page's.
function bareTerminalEcho(folder, samples, gapMs) {
  const program = buildReference(folder, 'pty-echo');
  return execFileSync(program, [String(samples), String(gapMs)], { encoding: 'utf8' }).trim().split('\n').map(Number);
}

// One byte to `cat` on a session of its own and back on a channel that
// only looks for it, until it has come: the page's own echo path with no
// pane. Next to it, in the same turns, a call that only answers (the round
// trip every echo makes at least). The clock ticks in whole milliseconds, so
// each figure also gives the mean of all samples. The first few echoes of
// the session are not counted: the first waited up to a second in the web
// process in some runs, which alone moved the mean by 3 ms.
const echoWarmUps = 5;
async function pageEcho(browser, folder, samples) {
  return reader(browser, async (t, cwd, n, warmUps) => {
    const { invoke, Channel } = window.__zarnTest;
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    let seen = '';
    let waiting = null;
    const decoder = new TextDecoder();
    const channel = new Channel((data) => {
      seen += decoder.decode(data, { stream: true });
      if (waiting && seen.includes(waiting.marker)) { const w = waiting; waiting = null; w.resolve(performance.now()); }
    }, { bytes: true });
    const answer = await invoke('pty_spawn', { shell: 'bash', cwd, distro: null, env: null });
    const id = typeof answer === 'string' ? answer : answer.id;
    await invoke('pty_attach_stream', { id, channel, replay: false });
    await sleep(1500); // the shell's start-up output
    await invoke('pty_write', { id, data: "stty raw -echo; printf 'READY-%s' CAT; cat\r" });
    await new Promise((resolve) => { waiting = { marker: 'READY-CAT', resolve }; if (seen.includes('READY-CAT')) { waiting = null; resolve(); } });
    await sleep(200);
    const echo = [];
    const call = [];
    for (let i = -warmUps; i < n; i += 1) {
      seen = '';
      const key = String.fromCharCode(97 + (((i % 26) + 26) % 26));
      const arrived = new Promise((resolve) => { waiting = { marker: key, resolve }; });
      const t0 = performance.now();
      void invoke('pty_write', { id, data: key });
      const at = await Promise.race([arrived, sleep(5000).then(() => null)]);
      if (at !== null && i >= 0) echo.push(at - t0);
      await sleep(20); // quiet again, as between two keys
      const c0 = performance.now();
      await invoke('pty_list', {});
      if (i >= 0) call.push(performance.now() - c0);
      await sleep(20);
    }
    await invoke('pty_kill', { id });
    channel.close?.();
    return { echo, call };
  }, folder, samples, echoWarmUps);
}

// Where a bare widget's host goes, in the page (passed to it as source):
// fixed over the pane `blockId`, on top of everything, or with `inPane` in
// the pane's body over its own (idle) widget, in its place in the page.
function placeBareHost(blockId, inPane) {
  const paneHost = document.querySelector(`.zarn-pane[data-block-id="${blockId}"] .zarn-terminal-host`);
  const host = document.createElement('div');
  if (inPane) {
    const { top, right, bottom, left } = getComputedStyle(paneHost);
    Object.assign(host.style, { position: 'absolute', top, right, bottom, left, zIndex: 1 });
    paneHost.after(host);
  } else {
    const pane = paneHost.getBoundingClientRect();
    Object.assign(host.style, { position: 'fixed', left: `${pane.left}px`, top: `${pane.top}px`, width: `${pane.width}px`, height: `${pane.height}px`, zIndex: 9999 });
    document.body.append(host);
  }
  return host;
}

// A session of its own printing `file` into a bare widget over the pane
// through the pane's output path with only some of its stages (see
// FeedStages in the page): from the command until the widget has parsed the
// end marker. The pane's other work (its status, parser hooks, scrolling)
// is what this leaves out.
async function stagedThroughput(browser, id, folder, file, stages, inPane = false) {
  return reader(browser, async (t, blockId, cwd, path, feedStages, placeSource, inPane) => {
    const { invoke, Channel } = window.__zarnTest;
    const host = new Function(`return (${placeSource})`)()(blockId, inPane);
    const bare = await t.bareWidget(host, { streaming: true });
    let id = null;
    const feed = bare.feed(feedStages, {
      pause: () => void invoke('pty_pause', { id }).catch(() => {}),
      resume: () => void invoke('pty_resume', { id }).catch(() => {}),
    });
    let chars = 0;
    let seen = '';
    let ended = false;
    const channel = new Channel((data) => {
      chars += data.length;
      seen = (seen + String.fromCharCode(...data.subarray(-64))).slice(-64); // the end only: the output is ASCII
      if (seen.includes('END-OF-CAT')) ended = true;
      feed.push(data);
    }, { bytes: true });
    const answer = await invoke('pty_spawn', { shell: 'bash', cwd, distro: null, env: null });
    id = typeof answer === 'string' ? answer : answer.id;
    await invoke('pty_attach_stream', { id, channel, replay: false });
    await new Promise((resolve) => setTimeout(resolve, 1500)); // the shell's start-up output
    while (feed.queued > 0) await new Promise((resolve) => setTimeout(resolve, 5));
    const before = chars;
    let emptyMs = 0;
    const t0 = performance.now();
    let last = t0;
    await invoke('pty_write', { id, data: `stty -echo; cat '${path}'; printf 'END-OF-%s' CAT\r` });
    const giveUp = t0 + 300_000;
    while ((!ended || feed.queued > 0) && performance.now() < giveUp) {
      await new Promise((resolve) => setTimeout(resolve, 5));
      const now = performance.now();
      if (chars > before && feed.queued === 0) emptyMs += now - last;
      last = now;
    }
    const ms = performance.now() - t0;
    await invoke('pty_kill', { id });
    channel.close?.();
    feed.dispose();
    bare.dispose();
    host.remove();
    return { ms, chars: chars - before, emptyMs };
  }, id, folder, file, stages, placeBareHost.toString(), inPane);
}

// The same bytes into a bare widget over the pane (or with `inPane`, in the
// pane's body over its own widget), in pieces of `writeSize` bytes made
// before the clock starts, with no more than 4 MiB waiting (the widget drops
// writes past 50 MB).
async function floorThroughput(browser, id, kind, bytes, how = {}, writeSize = 524288, inPane = false) {
  return reader(browser, async (t, blockId, makeSource, textKind, size, bareHow, pieceSize, placeSource, inPane) => {
    const make = new Function(`return (${makeSource})`)();
    const { text, count } = make(textKind, size, '\r\n');
    const host = new Function(`return (${placeSource})`)()(blockId, inPane);
    const bare = await t.bareWidget(host, bareHow);
    const encoder = new TextEncoder();
    const chunkLines = Math.max(1, Math.floor(pieceSize / text.length));
    const chunk = encoder.encode(text.repeat(chunkLines));
    const last = encoder.encode(text.repeat(count % chunkLines));
    let queued = 0;
    let written = 0;
    const t0 = performance.now();
    const inFlight = [];
    for (let lines = 0; lines < count; lines += chunkLines) {
      const piece = lines + chunkLines <= count ? chunk : last;
      queued += piece.length;
      written += piece.length;
      inFlight.push(bare.write(piece).then(() => { queued -= piece.length; }));
      while (queued > 4 * 1024 * 1024) await inFlight.shift();
    }
    await Promise.all(inFlight);
    const ms = performance.now() - t0;
    bare.dispose();
    host.remove();
    return { ms, chars: written };
  }, id, makeText.toString(), kind, bytes, how, writeSize, placeBareHost.toString(), inPane);
}

// Key-to-echo samples in the page; with `flooders`, those panes run `yes`
// meanwhile (stopped with Ctrl+C at the end, and drained). Each sample is a
// key and its rub-out, then `gapMs` until the next key (10: a held key's
// repeat; 150: someone typing fast). A sample gives up after 10 s; the run
// after `seconds`. Also reports the largest backlog of unparsed characters
// seen in a flooding pane.
async function latency(browser, id, samples, flooders = [], seconds = 30, share = null, gapMs = 10) {
  return reader(browser, async (t, blockId, n, floods, limitS, typingShare, gap) => {
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const shareInUse = t.typingShare();
    if (typingShare) t.typingShare(typingShare);
    const flood = `yes "$(printf '%.0s#' {1..120})"\r`;
    for (const f of floods) t.input(f, flood);
    if (floods.length > 0) await sleep(1000);
    let maxBacklog = 0;
    const backlog = () => { for (const f of floods) maxBacklog = Math.max(maxBacklog, t.pendingLength(f)); };
    const times = [];
    const sentAt = []; // each key's time since the first key, to see when the slowest came
    // Where each echo's time goes: until it reaches the page, until the
    // widget has parsed it, and until the next frame has begun after that.
    const steps = { arrived: [], parsed: [], nextFrame: [] };
    const frames = [];
    let lastFrame = performance.now();
    let counting = true;
    const frameTick = (now) => {
      frames.push(now - lastFrame);
      lastFrame = now;
      if (counting) requestAnimationFrame(frameTick);
    };
    requestAnimationFrame(frameTick);
    let gaveUp = 0;
    let firstKey = null;
    const end = performance.now() + limitS * 1000;
    for (let i = 0; i < n && performance.now() < end; i += 1) {
      let arrivedAt = 0;
      t.nextOutputArrived(blockId).then((at) => { arrivedAt = at; });
      const echoed = t.nextOutputParsed(blockId);
      const t0 = performance.now();
      t.input(blockId, 'x');
      const ok = await Promise.race([echoed.then(() => true), sleep(10_000).then(() => false)]);
      backlog();
      if (!ok || arrivedAt === 0) { gaveUp += ok ? 0 : 1; continue; }
      const parsedAt = performance.now();
      times.push(parsedAt - t0);
      sentAt.push(t0 - (firstKey ??= t0));
      const frameAt = await new Promise((resolve) => requestAnimationFrame(resolve));
      steps.arrived.push(arrivedAt - t0);
      steps.parsed.push(parsedAt - arrivedAt);
      steps.nextFrame.push(Math.max(0, frameAt - parsedAt));
      const erased = t.nextOutputParsed(blockId);
      t.input(blockId, String.fromCharCode(127)); // rub the key out again
      await Promise.race([erased, sleep(10_000)]);
      await sleep(gap);
    }
    counting = false;
    for (const f of floods) t.input(f, String.fromCharCode(3));
    const drainEnd = performance.now() + 300_000;
    while (floods.some((f) => t.pendingLength(f) > 0) && performance.now() < drainEnd) { backlog(); await sleep(100); }
    t.typingShare(shareInUse);
    return { times, sentAt, steps, frames, gaveUp, maxBacklog, share: typingShare ?? shareInUse };
  }, id, samples, flooders, seconds, share, gapMs);
}

// Every pane of `ids` prints its own copy of `file` at once: from the
// keystrokes until every widget has parsed all of it.
async function manyPanesThroughput(browser, ids, file, expected) {
  return reader(browser, async (t, blockIds, command, chars) => {
    const starts = blockIds.map((id) => t.outputLength(id));
    const t0 = performance.now();
    for (const id of blockIds) t.input(id, command);
    const done = () => blockIds.every((id, i) => t.outputLength(id) - starts[i] >= chars && t.pendingLength(id) === 0);
    while (!done()) await new Promise((resolve) => setTimeout(resolve, 5));
    return { ms: performance.now() - t0, chars: chars * blockIds.length };
  }, ids, `cat '${file}'\r`, expected);
}

const progress = (text) => process.stderr.write(`  … ${text}\n`);


const rateOf = (r) => (r.chars / MIB) / (r.ms / 1000);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

// Runs each row `settings.rounds` times, each run right next to one of the
// reference row (the first), by turns which of the two comes first: the
// machine's load drifts over tens of seconds, so a row is judged by its
// rate over that of the reference run beside it. Gives, for each row, its
// fastest run, the median rate and the median of those ratios.
async function pairedRows(rows, measure, label) {
  const runsOf = rows.map(() => []);
  const ratiosOf = rows.map(() => []);
  for (let round = 0; round < settings.rounds; round += 1) {
    for (const i of inTurns(rows.length, round)) {
      progress(`${label}, round ${round + 1}, ${rows[i].name}`);
      if (i === 0) {
        runsOf[0].push(await measure(rows[0]));
        continue;
      }
      const pair = [];
      for (const j of round % 2 === 0 ? [0, i] : [i, 0]) pair[j === 0 ? 0 : 1] = await measure(rows[j]);
      runsOf[0].push(pair[0]);
      runsOf[i].push(pair[1]);
      ratiosOf[i].push(rateOf(pair[1]) / rateOf(pair[0]));
    }
  }
  return rows.map((row, i) => {
    const runs = [...runsOf[i]].sort((a, b) => rateOf(b) - rateOf(a));
    return { ...row, run: runs[0], median: median(runs.map(rateOf)), count: runs.length, paired: i === 0 ? 1 : median(ratiosOf[i]) };
  });
}
const medianOf = ({ median: m, count }) => (count > 1 ? `  (median ${m.toFixed(1)} of ${count})` : '');

async function main() {
  const folder = mkdtempSync(join(tmpdir(), 'zarn-term-bench-'));
  const floorProgram = buildPtyFloor(folder);
  // Long in-page runs: the driver waits for them as long as they take.
  const app = await launchApp({ startTimeout: 900_000 });
  const paneFigures = {}; // the driven run's, for the driverless one's lines
  try {
    await waitForTestBridge(app.browser);
    await setScriptTimeout(app.browser, 600_000);
    await dismissWelcome(app.browser);

    let mem = null;
    if (parts.has('memory')) {
      progress('memory with 1 and 16 panes');
      mem = await memory(app, folder);
    }

    let many = null;
    if (parts.has('sixteen')) {
      progress('sixteen panes printing at once');
      const sixteen = grid('m', 16);
      if (!mem) await showTerminals(app.browser, folder, 'mem16', sixteen);
      const manyFile = join(folder, 'many.txt');
      const { text: manyLine, count: manyCount } = makeText('plain', settings.perPaneOfSixteen, '\n');
      writeFileSync(manyFile, manyLine.repeat(manyCount));
      const manyExpected = (manyLine.length + 1) * manyCount;
      const onePane = await manyPanesThroughput(app.browser, ['m1'], manyFile, manyExpected);
      await waitForPrompt(app.browser, 'm1');
      const allPanes = await manyPanesThroughput(app.browser, sixteen.ids, manyFile, manyExpected);
      for (const id of sixteen.ids) await waitForPrompt(app.browser, id);
      many = { onePane, allPanes };
    }

    const ids = ['t1', 'f1', 'f2', 'f3'];
    const root = split('top', 'vertical', [50, 50], [
      split('a', 'horizontal', [50, 50], [leaf('t1'), leaf('f1')]),
      split('b', 'horizontal', [50, 50], [leaf('f2'), leaf('f3')]),
    ]);
    await showTerminals(app.browser, folder, 'bench', { ids, root });
    const rendererState = await panesRenderer(app.browser);

    // The widget alone, on a smaller run: the pane's settings as it runs them
    // while output streams (smooth scrolling off), with the write sizes the
    // pane's path makes; then each of its settings back to the widget's own
    // default, one at a time, and all of them at once; the other renderer;
    // smooth scrolling on, as the pane has it while idle.
    const paneKind = rendererState.inUse;
    const otherKind = paneKind === 'dom' ? 'webgl' : 'dom';
    const asItStreams = (options = {}, more = {}) => ({ streaming: true, options, ...more });
    const widgetDefaults = {
      fontSize: 15, lineHeight: 1, scrollback: 1000, cursorBlink: false, cursorStyle: 'block', allowTransparency: false,
      fontFamily: 'courier-new, courier, monospace', theme: {},
    };
    const variants = [
      { name: `the pane's (${paneKind}) as it streams, 512 KiB writes`, how: asItStreams(), size: 524288, look: true },
      { name: 'the same, 256 KiB writes (the pane\'s slices)', how: asItStreams(), size: 262144, look: true },
      { name: 'the same, smooth scrolling on (the pane idle)', how: {}, size: 524288, look: true },
      { name: 'the same, cursor not blinking', how: asItStreams({ cursorBlink: false }), size: 524288 },
      { name: 'the same, block cursor', how: asItStreams({ cursorStyle: 'block' }), size: 524288 },
      { name: 'the same, font size 15', how: asItStreams({ fontSize: 15 }), size: 524288 },
      { name: 'the same, line height 1', how: asItStreams({ lineHeight: 1 }), size: 524288 },
      { name: 'the same, 1000 lines of scrollback', how: asItStreams({ scrollback: 1000 }), size: 524288 },
      { name: 'the same, no transparency', how: asItStreams({ allowTransparency: false }), size: 524288 },
      { name: 'the same, the widget\'s font', how: asItStreams({ fontFamily: widgetDefaults.fontFamily }), size: 524288 },
      { name: 'the same, the widget\'s colours', how: asItStreams({ theme: {} }), size: 524288 },
      { name: 'the same, no clickable links', how: asItStreams({}, { links: false }), size: 524288 },
      { name: 'none of them: the widget\'s defaults', how: asItStreams(widgetDefaults, { links: false }), size: 524288 },
      { name: `${otherKind === 'webgl' ? 'WebGL' : 'DOM renderer'}, the pane's as it streams, 512 KiB`, how: asItStreams({}, { renderer: otherKind }), size: 524288, look: true },
      { name: `${otherKind === 'webgl' ? 'WebGL' : 'DOM renderer'}, the pane's as it streams, 256 KiB`, how: asItStreams({}, { renderer: otherKind }), size: 262144, look: true },
      { name: 'the pane\'s as it streams, in the pane\'s place', how: asItStreams(), size: 524288, inPane: true },
    ];
    const widgetRuns = [];
    for (const kind of parts.has('widget') ? ['plain', 'escape'] : []) {
      // A first widget of a kind runs slower than the rest: warm up uncounted.
      await floorThroughput(app.browser, 't1', kind, settings.variantBytes / 4, variants[0].how, variants[0].size);
      const rows = await pairedRows(variants,
        (variant) => withCpu(app.pid, () => floorThroughput(app.browser, 't1', kind, settings.variantBytes, variant.how, variant.size, variant.inPane)),
        `bare widget, ${kind}`);
      for (const row of rows) widgetRuns.push({ kind, variant: row, ...row });
    }

    // The pane's output path piece by piece, on a smaller run: the bare
    // widget with the text in the page, then fed by a session through more
    // and more of the pane's stages, then the pane itself.
    const unlimited = { pauseAbove: 1e15, resumeBelow: 1e15, widgetLimit: 1e15 }; // JSON has no Infinity
    const stageVariants = [
      { name: 'session straight into the widget', stages: { scheduler: false, limits: unlimited } },
      { name: '+ the output scheduler', stages: { limits: unlimited } },
      { name: 'flow control alone', stages: { scheduler: false } },
      { name: 'flow control + scheduler', stages: {} },
      // The pane's own work, one piece more each: what is left to the pane
      // after these is its React tree and stores, and its place in the page.
      { name: '+ status detector', stages: { status: true } },
      { name: '+ scroll handling', stages: { status: true, scrolling: true } },
      { name: '+ parser hooks', stages: { status: true, scrolling: true, parserHooks: true } },
      { name: '+ focused, as the active pane', stages: { status: true, scrolling: true, parserHooks: true, focused: true } },
      { name: '+ the pane\'s host (cursor timer, resting input)', stages: { status: true, scrolling: true, parserHooks: true, focused: true, paneHost: true } },
      { name: '+ in the pane\'s place in the page', stages: { status: true, scrolling: true, parserHooks: true, focused: true, paneHost: true }, inPane: true },
      { name: 'the same, resume below 2M, pause above 4M', stages: { limits: { pauseAbove: 4_000_000, resumeBelow: 2_000_000, widgetLimit: 4_000_000 } } },
      { name: 'the same, resume below 4M, pause above 8M', stages: { limits: { pauseAbove: 8_000_000, resumeBelow: 4_000_000, widgetLimit: 8_000_000 } } },
    ];
    const stageRuns = [];
    for (const kind of parts.has('stages') ? ['plain', 'escape'] : []) {
      const { text, count } = makeText(kind, settings.variantBytes, '\n');
      const file = join(folder, `${kind}-stages.txt`);
      writeFileSync(file, text.repeat(count));
      const expected = (text.length + 1) * count;
      const steps = [
        { name: 'bare widget, text in the page', run: () => floorThroughput(app.browser, 't1', kind, settings.variantBytes, { streaming: true }) },
        ...stageVariants.map(({ name, stages, inPane }) => ({ name, run: () => stagedThroughput(app.browser, 't1', folder, file, stages, inPane) })),
        {
          name: 'the pane',
          async run() {
            const pane = await paneThroughput(app.browser, 't1', file, expected);
            await waitForPrompt(app.browser, 't1');
            await typeCommand(app.browser, 't1', 'clear');
            await waitForPrompt(app.browser, 't1');
            return { ...pane, chars: expected };
          },
        },
      ];
      stageRuns.push({ kind, runs: await pairedRows(steps, (step) => withCpu(app.pid, step.run), `the output path by stages, ${kind}`) });
      rmSync(file);
    }

    const throughput = [];
    for (const kind of parts.has('throughput') ? ['plain', 'escape'] : []) {
      const { text, count } = makeText(kind, settings.bytes, '\n');
      const file = join(folder, `${kind}.txt`);
      writeFileSync(file, text.repeat(count));
      const expected = (text.length + 1) * count; // "\n" becomes "\r\n" on the way
      progress(`throughput, ${kind}`);
      const floor = ptyFloor(floorProgram, file);
      const page = await withCpu(app.pid, () => profiled(app.pid, `page-${kind}`, () => pageChannelThroughput(app.browser, folder, file)));
      const pane = await withCpu(app.pid, () => profiled(app.pid, `pane-${kind}`, () => paneThroughput(app.browser, 't1', file, expected)));
      await waitForPrompt(app.browser, 't1');
      // The pane turns smooth scrolling off while output streams: so does its reference.
      const bare = await withCpu(app.pid, () => profiled(app.pid, `bare-${kind}`, () => floorThroughput(app.browser, 't1', kind, settings.bytes, { streaming: true })));
      throughput.push({ kind, chars: expected, fileBytes: text.length * count, floor, page, pane, bare });
      paneFigures[kind] = { chars: expected, ms: pane.ms, cpuMs: pane.cpuMs };
      rmSync(file);
    }
    await typeCommand(app.browser, 't1', 'clear');
    await waitForPrompt(app.browser, 't1');

    const latencies = [];
    let pageEchoRun = null;
    if (parts.has('latency')) {
      progress('echo through the page, idle');
      const bare = bareTerminalEcho(folder, settings.latencySamples, 40);
      pageEchoRun = { ...await pageEcho(app.browser, folder, settings.latencySamples), bare };
      progress('latency, idle');
      latencies.push(['idle', await latency(app.browser, 't1', settings.latencySamples)]);
      for (const kind of ['webgl', 'dom']) {
        progress(`latency, idle, panes drawn with ${kind}`);
        const { drawn } = await panesRenderer(app.browser, kind);
        const many = drawn.filter((k) => k === kind).length;
        latencies.push([`idle, ${kind} (${many} of ${drawn.length} panes)`, await latency(app.browser, 't1', settings.latencySamples)]);
      }
      await panesRenderer(app.browser, null);
      progress('latency, 3 panes flooding');
      latencies.push(['3 panes flooding', await profiled(app.pid, 'latency-flooding', () => latency(app.browser, 't1', settings.latencySamples, ids.slice(1)))]);
    }
    // How the flooding panes are served while someone types: other settings
    // next to the one in use, in turns, to choose by data; with keys as a
    // held key repeats them and as someone types.
    if (parts.has('typing')) {
      // The last hands the flooding panes nothing while someone types: what
      // the echo costs with them flooding but not parsed nor drawn.
      const shares = [
        { everyFrames: 8, parseMs: 5, afterEcho: false },
        { everyFrames: 8, parseMs: 5, afterEcho: true },
        { everyFrames: 1e9, parseMs: 5, afterEcho: true },
      ];
      for (const gapMs of [10, 150]) {
        for (const share of [null, ...shares, null]) {
          progress(`latency, 3 panes flooding, a key every ${gapMs} ms, ${share ? JSON.stringify(share) : 'the setting in use'}`);
          const run = await latency(app.browser, 't1', settings.latencySamples, ids.slice(1), 30, share, gapMs);
          const { everyFrames, parseMs, afterEcho } = run.share;
          const served = everyFrames >= 1e9 ? 'the flooding panes handed nothing' : `one pane every ${everyFrames} frames, ${parseMs} ms${afterEcho ? ' after the echo' : ''}`;
          latencies.push([`flooding, keys ${gapMs} ms apart, ${served}`, run]);
        }
      }
    }

    const load = readFileSync('/proc/loadavg', 'utf8').trim().split(' ').slice(0, 3).join(' ');
    const ratio = (a, b) => (a / b).toFixed(2);
    // The fastest widget run of a kind among those that draw what the pane draws.
    const widgetBest = {};
    for (const kind of ['plain', 'escape']) {
      const drawnAsThePane = widgetRuns.filter((r) => r.kind === kind && r.variant.look);
      if (drawnAsThePane.length > 0) widgetBest[kind] = drawnAsThePane.reduce((a, b) => (b.run.chars / b.run.ms > a.run.chars / a.run.ms ? b : a));
    }
    const againstBest = (kind, chars, ms) => {
      const best = widgetBest[kind];
      return best ? `   pane/widget at its best ${ratio(chars / ms, best.run.chars / best.run.ms)} (${mbps(best.run.chars, best.run.ms)}, below)` : '';
    };
    console.log(`terminal pane benchmark${quick ? ' (quick)' : ''}: ${settings.bytes / MIB} MiB per run (load average ${load})`);
    const { gl, facts } = rendererState;
    const gpu = facts.gpu === null ? 'not known' : facts.gpu ? 'yes' : 'none';
    console.log(`  the panes draw with ${rendererState.inUse} (a GPU for web content: ${gpu}; the page's WebGL 2: ${gl.available ? `${gl.renderer ?? 'renderer not told'}${gl.performanceCaveat ? ', with a major performance caveat' : ''}` : 'no context'})`);
    for (const { kind, chars, fileBytes, floor, page, pane, bare } of throughput) {
      const rate = (bytes, ms) => bytes / ms; // the same unit on both sides of a ratio
      console.log(`  ${kind.padEnd(6)} pty floor ${mbps(floor.bytes, floor.ms).padStart(12)}`
        + `   bytes into the page ${mbps(fileBytes, page.ms).padStart(12)} (${ratio(rate(fileBytes, page.ms), rate(fileBytes, floor.ms))} of the floor)`);
      console.log(`  ${kind.padEnd(6)} pane ${mbps(chars, pane.ms).padStart(12)} (${(pane.ms / 1000).toFixed(2)} s)`
        + `   bare widget ${mbps(bare.chars, bare.ms).padStart(12)}   pane/bare ${ratio(bare.ms, pane.ms)}`
        + `   pane/floor ${ratio(floor.ms, pane.ms)}${againstBest(kind, chars, pane.ms)}   widget without text ${(pane.emptyMs / pane.ms * 100).toFixed(0)}% of the run${pane.focused ? '' : ', the pane not focused'}`);
      console.log(`  ${kind.padEnd(6)} CPU of the program per MiB: pane ${cpuPerMib(pane.cpuMs, chars)}   bare widget ${cpuPerMib(bare.cpuMs, bare.chars)}   bare/pane ${ratio(bare.cpuMs / bare.chars, pane.cpuMs / chars)}`
        + `   bytes into the page ${cpuPerMib(page.cpuMs, fileBytes)}`);
      console.log(`  ${kind.padEnd(6)} CPU of the page's main thread per MiB: pane ${cpuPerMib(pane.pageThreadMs, chars)}   bare widget ${cpuPerMib(bare.pageThreadMs, bare.chars)}`
        + `   bytes into the page ${cpuPerMib(page.pageThreadMs, fileBytes)}`);
    }
    if (stageRuns.length > 0) console.log(`  the pane's output path by stages, ${settings.variantBytes / MIB} MiB each, each the fastest of its runs, and its rate over that of the reference run beside it (the median of ${settings.rounds}):`);
    for (const { kind, runs } of stageRuns) {
      for (const row of runs) {
        const { name, run } = row;
        const empty = run.emptyMs === undefined ? '' : `   widget without text ${(run.emptyMs / run.ms * 100).toFixed(0).padStart(3)}%`;
        console.log(`    ${kind.padEnd(6)} ${name.padEnd(50)} ${mbps(run.chars, run.ms).padStart(12)}${medianOf(row)}   ${row.paired.toFixed(2)} of the bare widget beside it`
          + `   CPU ${cpuPerMib(run.cpuMs, run.chars)}   page thread ${cpuPerMib(run.pageThreadMs, run.chars)}${empty}`);
      }
    }
    if (widgetRuns.length > 0) console.log(`  the widget alone, ${settings.variantBytes / MIB} MiB each, each the fastest of its runs, and its rate over that of the reference run beside it (the median of ${settings.rounds}):`);
    for (const kind of widgetRuns.length > 0 ? ['plain', 'escape'] : []) {
      const runs = widgetRuns.filter((r) => r.kind === kind);
      const reference = runs[0].run;
      for (const row of runs) {
        const { variant, run } = row;
        console.log(`    ${kind.padEnd(6)} ${variant.name.padEnd(50)} ${mbps(run.chars, run.ms).padStart(12)}${medianOf(row)}   ${row.paired.toFixed(2)} of the first beside it`
          + `   CPU ${cpuPerMib(run.cpuMs, run.chars)}   ${ratio(reference.cpuMs / reference.chars, run.cpuMs / run.chars)} of the first's CPU per MiB`);
      }
      const best = widgetBest[kind];
      console.log(`    ${kind.padEnd(6)} the widget at its best (with the pane's look): ${mbps(best.run.chars, best.run.ms)}, ${best.variant.name}`);
    }
    if (many) {
      const { onePane, allPanes } = many;
      console.log(`  16 panes at once   ${mbps(allPanes.chars, allPanes.ms).padStart(12)} in total`
        + `   one pane ${mbps(onePane.chars, onePane.ms).padStart(12)}   ${ratio(allPanes.chars / allPanes.ms, onePane.chars / onePane.ms)} of one pane's`
        + `   (${(settings.perPaneOfSixteen / MIB).toFixed(2)} MiB each)`);
    }
    if (pageEchoRun) {
      // The page's clock ticks in whole ms; the bare terminal's figures are finer.
      const figures = (values, digits = 0) => {
        const v = [...values].sort((a, b) => a - b);
        const mean = v.reduce((a, b) => a + b, 0) / Math.max(1, v.length);
        return v.length > 0 ? `p50 ${percentile(v, 50).toFixed(digits)} ms  p99 ${percentile(v, 99).toFixed(digits)} ms  mean ${mean.toFixed(2)} ms` : 'none';
      };
      paneFigures.echo = figures(pageEchoRun.echo);
      console.log(`  echo through the page, idle   ${figures(pageEchoRun.echo)}   a call's round trip ${figures(pageEchoRun.call)}`
        + `  (n=${pageEchoRun.echo.length} of ${settings.latencySamples})`);
      console.log(`    a bare terminal's echo, cat alone, just before   ${figures(pageEchoRun.bare, 2)}  (n=${pageEchoRun.bare.length})`);
    }
    for (const [name, { times, sentAt, steps, frames, gaveUp, maxBacklog }] of latencies) {
      const sorted = [...times].sort((a, b) => a - b);
      const figures = sorted.length > 0
        ? `p50 ${percentile(sorted, 50).toFixed(0)} ms  p99 ${percentile(sorted, 99).toFixed(0)} ms  max ${sorted.at(-1).toFixed(0)} ms`
        : 'no echo';
      const extra = [gaveUp > 0 ? `${gaveUp} keys without echo in 10 s` : '', maxBacklog > 0 ? `flooding panes' largest backlog ${maxBacklog.toLocaleString('en-US')} chars` : '']
        .filter(Boolean).join(', ');
      console.log(`  key-to-echo ${name.padEnd(17)} ${figures}   one frame 16.7 ms  (n=${sorted.length}${extra ? `; ${extra}` : ''})`);
      const p5099 = (values) => {
        const v = [...values].sort((a, b) => a - b);
        return v.length > 0 ? `p50 ${percentile(v, 50).toFixed(0)} p99 ${percentile(v, 99).toFixed(0)}` : '-';
      };
      const slowest = times.map((ms, i) => [ms, sentAt[i]]).sort((a, b) => b[0] - a[0]).slice(0, 3)
        .map(([ms, at]) => `${ms.toFixed(0)} ms at ${(at / 1000).toFixed(1)} s`).join(', ');
      console.log(`    key → page ${p5099(steps.arrived)}   page → parsed ${p5099(steps.parsed)}   parsed → next frame ${p5099(steps.nextFrame)}`
        + `   frame intervals ${p5099(frames)} ms (n=${frames.length})   slowest ${slowest} after the first key`);
    }
    if (mem) {
      const { withOne, withSixteen } = mem;
      console.log(`  web process memory   1 pane ${mib(withOne)}   16 panes ${mib(withSixteen)}   (${mib((withSixteen - withOne) / 15)} per extra pane)`
        + `   16 panes drawn with WebGL ${mib(mem.byRenderer.webgl)}, with DOM ${mib(mem.byRenderer.dom)}`);
    }
  } finally {
    await app.close();
  }
  try {
    if (parts.has('driverless')) await driverless(folder, floorProgram, paneFigures);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// The throughput and echo once more with the program as a user runs it (see
// lib/driverlessTerminal.mjs), next to the pty floor of the same files and
// the driven run's figures above.
async function driverless(folder, floorProgram, driven) {
  progress('without the test driver: throughput, round trips, keys');
  const files = {};
  for (const kind of ['plain', 'escape']) {
    const { text, count } = makeText(kind, settings.bytes, '\n');
    const path = join(folder, `driverless-${kind}.txt`);
    writeFileSync(path, text.repeat(count));
    files[kind] = { path, chars: (text.length + 1) * count };
  }
  const figures = await driverlessTerminal({ program: process.env.ZARN_BINARY, files, samples: settings.latencySamples, keySamples: quick ? 20 : 100 });
  const load = readFileSync('/proc/loadavg', 'utf8').trim().split(' ').slice(0, 3).join(' ');
  const renderer = dmabufKeptOn ? 'the engine\'s DMA-BUF renderer kept on' : 'the engine\'s renderer as the program chooses it';
  console.log(`  without the test driver (openbox, the window focused, keys by xdotool, ${renderer}; load average ${load}):`);
  for (const [kind, { path, chars }] of Object.entries(files)) {
    const floor = ptyFloor(floorProgram, path);
    const pane = figures.throughput[kind];
    const drivenPane = driven[kind];
    console.log(`    ${kind.padEnd(6)} pane ${mbps(chars, pane.ms).padStart(12)}   pty floor ${mbps(floor.bytes, floor.ms).padStart(12)}   pane/floor ${(floor.ms / pane.ms).toFixed(2)}`
      + `   CPU of the program ${cpuPerMib(pane.cpuMs, chars)}`
      + (drivenPane ? `   with the driver above ${mbps(drivenPane.chars, drivenPane.ms)}, CPU ${cpuPerMib(drivenPane.cpuMs, drivenPane.chars)}` : ''));
  }
  const p = (values) => {
    const v = [...values].sort((a, b) => a - b);
    return v.length > 0 ? `p50 ${percentile(v, 50).toFixed(1)} ms  p99 ${percentile(v, 99).toFixed(1)} ms  max ${v.at(-1).toFixed(1)} ms  (n=${v.length})` : 'none';
  };
  for (const [name, values] of Object.entries(figures.roundTrip)) {
    console.log(`    a round trip through the page, ${name.padEnd(17)} ${p(values)}   (the page's echo with the driver, through no pane: ${driven.echo ? driven.echo : 'not run'})`);
  }
  console.log(`    a key through the page (xdotool to the shell)  ${p(figures.keys)}   xdotool alone ${p(figures.xdotoolAlone)}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
