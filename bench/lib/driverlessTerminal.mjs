// The terminal pane's throughput and echo as a user meets them: the program
// started without a driver under a window manager on a home with one
// workspace of 4 terminal panes, a click into the top-left pane, and then
// only keys typed by xdotool. Nothing runs in the page but the program's own
// code, so each figure is timed by a small script in the pane itself:
//
// - throughput: `cat` of a file until the widget has answered a status query
//   (ESC [ 5 n) written after it: the widget answers once it has parsed
//   everything before it, so this is cat's start until the last byte parsed;
// - a round trip through the page: the same query alone, from its write
//   until the widget's answer reaches the shell (output to the page, the
//   widget's parse, its answer back as input), idle and with the other three
//   panes running `yes`;
// - a key through the page: an xdotool key press until the byte reaches a
//   raw `read` in the pane (the X event, the window, the page's key handling
//   and its write to the terminal).
//
// bash's $EPOCHREALTIME times the script without starting a program.

import { execFile } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { waitFor } from '../../tests/e2e/lib/wait.js';
import { startWindowManager } from '../../tests/e2e/lib/windowManager.js';
import { mainWindowOf } from '../../tests/e2e/lib/x11.js';
import { programCpuMs } from './cpuTime.mjs';
import { clickPane, seedHome, SEEDED_PANES, shellsBelow, startDriverless } from './driverlessStart.mjs';

const run = promisify(execFile);
const xdotool = (...args) => run('xdotool', args.map(String), { env: process.env, timeout: 30_000 });
// As a user's desktop starts it (see bench/idle): the engine's renderer as
// the program chooses it for the machine, or with ZARN_BENCH_DMABUF=on the
// engine's DMA-BUF renderer kept on, as a user who sets it gets it.
export const dmabufKeptOn = process.env.ZARN_BENCH_DMABUF === 'on';
const USER_ENV = { WEBKIT_DISABLE_DMABUF_RENDERER: dmabufKeptOn ? '0' : null };

// A pane of the 2×2 grid given the focus, and a moment for it to take it.
async function focusPane(window, index) {
  await clickPane(window, index);
  await delay(300);
}

const typeLine = async (line) => {
  await xdotool('type', '--delay', 2, line);
  await xdotool('key', 'Return');
};

// The scripts the pane runs; each writes its figures to `out` and then a
// `done` file, which is how the benchmark knows it has ended.
function writeScripts(work) {
  const throughput = join(work, 'throughput.sh');
  writeFileSync(throughput, `#!/bin/bash
# $1: the file to print, $2: where the figure goes
stty -echo -icanon
a=$EPOCHREALTIME
cat "$1"
printf '\\033[5n'
read -r -s -d n -t 600 answer
b=$EPOCHREALTIME
stty sane
clear
echo "$a $b" > "$2"
touch "$2.done"
`);
  const roundTrip = join(work, 'round-trip.sh');
  writeFileSync(roundTrip, `#!/bin/bash
# $1: samples, $2: where the figures go
stty -echo -icanon
: > "$2"
for ((i = 0; i < $1; i++)); do
  a=$EPOCHREALTIME
  printf '\\033[5n'
  read -r -s -d n -t 10 answer
  b=$EPOCHREALTIME
  echo "$a $b" >> "$2"
  read -r -t 0.02 -s -n 1 ignored
done
stty sane
touch "$2.done"
`);
  const keys = join(work, 'keys.sh');
  writeFileSync(keys, `#!/bin/bash
# $1: keys to read, $2: where their arrival times go; ready when $2.ready exists
stty raw -echo
: > "$2"
touch "$2.ready"
for ((i = 0; i < $1; i++)); do
  read -r -s -n 1 -t 30 key || break
  echo "$EPOCHREALTIME" >> "$2"
done
stty sane
touch "$2.done"
`);
  return { throughput, roundTrip, keys };
}

async function waitForFile(path, what, timeout) {
  await waitFor(what, () => existsSync(path), { timeout, interval: 50 });
}

const spans = (text) => text.trim().split('\n').filter(Boolean).map((l) => l.split(' ').map(Number)).map(([a, b]) => (b - a) * 1000);

// Runs the driverless figures. `files` are { kind: { path, chars } } to print.
export async function driverlessTerminal({ program, files, samples, keySamples }) {
  const work = mkdtempSync(join(tmpdir(), 'zarn-driverless-'));
  const scripts = writeScripts(work);
  const wm = await startWindowManager();
  const seed = await seedHome();
  const app = await startDriverless(program, seed, { env: USER_ENV });
  const answer = { throughput: {}, roundTrip: {}, keys: [], xdotoolAlone: [] };
  try {
    await waitFor(`${SEEDED_PANES} shells below the program`, () => shellsBelow(app.pid) >= SEEDED_PANES, { timeout: 60_000 });
    const window = await mainWindowOf(app.pid);
    await delay(3000); // the prompts and the shells' start-up lines
    await focusPane(window, 0);
    for (const [kind, { path, chars }] of Object.entries(files)) {
      const out = join(work, `throughput-${kind}`);
      const cpuBefore = programCpuMs(app.pid);
      await typeLine(`bash ${scripts.throughput} '${path}' '${out}'`);
      await waitForFile(`${out}.done`, `the pane to print the ${kind} file`, 600_000);
      const [ms] = spans(readFileSync(out, 'utf8'));
      answer.throughput[kind] = { ms, chars, cpuMs: programCpuMs(app.pid) - cpuBefore };
      await delay(1000);
    }

    const roundTrips = async (name) => {
      const out = join(work, `round-trip-${name.replace(/\W+/g, '-')}`);
      await typeLine(`bash ${scripts.roundTrip} ${samples} '${out}'`);
      await waitForFile(`${out}.done`, `the round trips (${name})`, 300_000);
      answer.roundTrip[name] = spans(readFileSync(out, 'utf8'));
    };
    await roundTrips('idle');

    // A key at a time, each after the last has arrived.
    const keysOut = join(work, 'keys');
    await typeLine(`bash ${scripts.keys} ${keySamples} '${keysOut}'`);
    await waitForFile(`${keysOut}.ready`, 'the key reader', 30_000);
    await delay(300);
    for (let i = 0; i < keySamples; i += 1) {
      const before = readFileSync(keysOut, 'utf8').split('\n').filter(Boolean).length;
      const t0 = Date.now();
      await xdotool('key', 'x');
      let arrived = null;
      const end = Date.now() + 10_000;
      while (arrived === null && Date.now() < end) {
        const lines = readFileSync(keysOut, 'utf8').split('\n').filter(Boolean);
        if (lines.length > before) arrived = Number(lines[before]) * 1000;
        else await delay(2);
      }
      if (arrived !== null) answer.keys.push(arrived - t0);
      await delay(30);
    }
    await waitForFile(`${keysOut}.done`, 'the key reader to end', 30_000);
    // What starting xdotool alone takes, which each key's figure includes.
    for (let i = 0; i < 20; i += 1) {
      const t0 = Date.now();
      await xdotool('getmouselocation');
      answer.xdotoolAlone.push(Date.now() - t0);
    }

    // Three panes flooding, the round trips in the first.
    for (const index of [1, 2, 3]) {
      await focusPane(window, index);
      await typeLine(`yes "$(printf '%.0s#' {1..120})"`);
    }
    await focusPane(window, 0);
    await delay(1000);
    await roundTrips('3 panes flooding');
    for (const index of [1, 2, 3]) {
      await focusPane(window, index);
      await xdotool('key', 'ctrl+c');
    }
    await delay(2000);
  } finally {
    await app.close();
    wm.kill();
    rmSync(seed, { recursive: true, force: true });
    rmSync(work, { recursive: true, force: true });
  }
  return answer;
}
