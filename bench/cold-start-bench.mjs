// Figures for a cold start of the release program next to a bare WebKitGTK
// window, both started without a driver (started by bench/cold-start, which
// provides the display, the bus and the programs' paths):
// - exec → first painted main view: the wall clock read just before the
//   spawn against the "zarn-startup main-view-painted" line each prints
//   (the program with ZARN_STARTUP_MARKS=1) after the frame that shows its
//   view; the program's other stages on the way;
// - idle memory: the PSS (smaps_rollup) of the process and every web engine
//   process below it, once it has stopped moving; for the program with one
//   workspace of 4 terminal panes, their shells running (shells not counted).
// Runs alternate between the two, so both meet the same load.
// ZARN_BENCH_WM=1 starts both as a user's desktop does instead: under a
// window manager (openbox), which focuses each new window, with the web
// engine's renderer each chooses for the machine (see bench/idle), and once
// painted a click into the program's top-left pane, whose cursor then
// blinks, before its memory is read.

import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { descendantsOf } from '../tests/e2e/lib/processes.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { startWindowManager } from '../tests/e2e/lib/windowManager.js';
import { mainWindowOf } from '../tests/e2e/lib/x11.js';
import { buildReference, clickPane, seedHome, SEEDED_PANES, shellsBelow, startDriverless as start, USER_DESKTOP_ENV } from './lib/driverlessStart.mjs';
import { summary } from './lib/figures.mjs';
import { measureInTurns } from './lib/turns.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const settings = { runs: quick ? 2 : 7, panes: SEEDED_PANES };
// ZARN_BENCH_MAPPINGS=1: each start also prints its processes' largest mappings.
const mappings = process.env.ZARN_BENCH_MAPPINGS === '1';
const release = process.env.ZARN_RELEASE_BINARY;
// ZARN_BENCH_COMPARE=<program>: another build of the program, started in the
// same turns on the same home, to see a change's effect within one run.
const compared = process.env.ZARN_BENCH_COMPARE || null;
const managed = process.env.ZARN_BENCH_WM === '1';
const startEnv = managed ? USER_DESKTOP_ENV : {};

const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const ms = (v) => `${v.toFixed(0)} ms`;
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

function pssKiB(pid) {
  try {
    const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

// The largest mappings of a process by PSS, grouped by file ("[anon]" for
// anonymous memory): where the memory of a process lies.
function largestMappings(pid, count = 8) {
  const byName = new Map();
  let name = '';
  let text;
  try { text = readFileSync(`/proc/${pid}/smaps`, 'utf8'); } catch { return []; }
  for (const line of text.split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) { name = head[1] || '[anon]'; continue; }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss) byName.set(name, (byName.get(name) ?? 0) + Number(pss[1]));
  }
  return [...byName].sort((x, y) => y[1] - x[1]).slice(0, count);
}

function printMappings(label, pid) {
  for (const p of [{ pid, comm: 'own' }, ...descendantsOf(pid).filter((d) => d.comm.startsWith('WebKit'))]) {
    const rows = largestMappings(p.pid).map(([name, kib]) => `${mib(kib)} ${name.split('/').at(-1)}`);
    console.log(`  ${label}, ${p.comm}: ${rows.join(', ')}`);
  }
}

// The PSS of `pid` and the web engine's processes below it, once the total
// has stopped moving (two looks 500 ms apart within 1 %), or after 10 s.
async function idlePss(pid) {
  const read = () => {
    const engine = descendantsOf(pid).filter((p) => p.comm.startsWith('WebKit'));
    const parts = { own: pssKiB(pid) };
    for (const p of engine) parts[p.comm] = (parts[p.comm] ?? 0) + pssKiB(p.pid);
    return { total: Object.values(parts).reduce((a, b) => a + b, 0), parts, count: engine.length + 1 };
  };
  let last = read();
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    await delay(500);
    const now = read();
    const steady = Math.abs(now.total - last.total) <= last.total * 0.01;
    last = now;
    if (steady) break;
  }
  return last;
}

async function measureProgram(seed, program = release) {
  const run = await start(program, seed, { env: startEnv });
  try {
    if (managed) await clickPane(await mainWindowOf(run.pid));
    await waitFor(`${settings.panes} shells below the program`, () => shellsBelow(run.pid) >= settings.panes, { timeout: 60_000 });
    const memory = await idlePss(run.pid);
    if (mappings) printMappings(program === release ? 'program' : 'compared build', run.pid);
    return { stages: { ...run.stages }, memory };
  } finally {
    await run.close();
  }
}

async function measureReference(program) {
  const run = await start(program, null, { env: startEnv });
  try {
    const memory = await idlePss(run.pid);
    if (mappings) printMappings('bare window', run.pid);
    return { stages: { ...run.stages }, memory };
  } finally {
    await run.close();
  }
}

// Every stage the starts printed, in the order of their p50.
function printStages(label, runs) {
  console.log(`${label} (${runs.length} starts), ms after the spawn: p50 / min`);
  const names = [...new Set(runs.flatMap((r) => Object.keys(r.stages)))];
  const rows = names.map((name) => ({ name, ...summary(runs.map((r) => r.stages[name]).filter((v) => v !== undefined)) }));
  for (const row of rows.sort((x, y) => x.p50 - y.p50)) {
    console.log(`  ${row.name.padEnd(18)} ${ms(row.p50).padStart(8)} / ${ms(row.min)}`);
  }
}

function printMemory(label, runs) {
  const total = summary(runs.map((r) => r.memory.total));
  const parts = {};
  for (const r of runs) for (const [k, v] of Object.entries(r.memory.parts)) (parts[k] ??= []).push(v);
  const detail = Object.entries(parts).map(([k, v]) => `${k} ${mib(summary(v).p50)}`).join(', ');
  console.log(`  ${label}: ${mib(total.p50)} (min ${mib(total.min)}; ${runs[0].memory.count} processes: ${detail})`);
  return total.p50;
}

async function main() {
  console.log(`cold-start benchmark: ${release}${quick ? ' (quick)' : ''}`);
  console.log(`machine: ${availableParallelism()} cores, load average ${load()}`);
  if (managed) console.log('under openbox, each with the renderer it chooses, a click into the program\'s top-left pane once painted');
  const work = mkdtempSync(join(tmpdir(), 'zarn-cold-'));
  const wm = managed ? await startWindowManager() : null;
  try {
    const reference = buildReference(work);
    const seed = await seedHome();
    try {
      // One start of each first, so both meet warm file caches.
      await measureReference(reference);
      await measureProgram(seed);
      if (compared) await measureProgram(seed, compared);
      const [referenceRuns, programRuns, comparedRuns = []] = await measureInTurns(settings.runs, [
        () => measureReference(reference),
        () => measureProgram(seed),
        ...(compared ? [() => measureProgram(seed, compared)] : []),
      ]);
      console.log(`load average after the starts ${load()}`);
      printStages('bare WebKitGTK window', referenceRuns);
      printStages(`program, home with ${settings.panes} terminal panes`, programRuns);
      if (compared) printStages(`compared build ${compared}`, comparedRuns);
      const painted = (runs) => summary(runs.map((r) => r.stages['main-view-painted']));
      const p = painted(programRuns);
      const r = painted(referenceRuns);
      console.log(`exec -> first painted main view: program p50 ${ms(p.p50)} (min ${ms(p.min)}), bare window p50 ${ms(r.p50)} (min ${ms(r.min)})`);
      console.log(`  ratio ${(p.p50 / r.p50).toFixed(2)} at p50, ${(p.min / r.min).toFixed(2)} at min (goal <= 1.5)`);
      if (compared) {
        const c = painted(comparedRuns);
        console.log(`  compared build ${compared}: p50 ${ms(c.p50)} (min ${ms(c.min)}), ratio ${(c.p50 / r.p50).toFixed(2)} at p50, ${(c.min / r.min).toFixed(2)} at min`);
      }
      console.log('idle PSS of every process (p50 of the starts):');
      const bare = printMemory('bare WebKitGTK window', referenceRuns);
      const program = printMemory(`program with ${settings.panes} terminal panes`, programRuns);
      console.log(`  ratio ${(program / bare).toFixed(2)} (goal <= 1.4)`);
      if (compared) {
        const other = printMemory(`compared build with ${settings.panes} terminal panes`, comparedRuns);
        console.log(`  ratio ${(other / bare).toFixed(2)}`);
      }
    } finally {
      rmSync(seed, { recursive: true, force: true });
    }
  } finally {
    wm?.kill();
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`cold-start benchmark failed: ${error.message}`);
  process.exitCode = 1;
});
