// Whether an idle window's memory drifts, measured as bench/idle starts the
// program (no driver, openbox, the environment of a user's desktop, a click
// into one of 4 terminal panes so its cursor blinks): the PSS of its web
// process and of its own process each minute, next to the bare WebKitGTK
// window of bench/cold-start, clicked and idling beside it on the same
// display over the same minutes. The goal: the web process's PSS after 10
// minutes within 10 % of its PSS after 1 minute.
// Started by bench/idle-memory, which provides the display, the bus and the paths.

import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { descendantsOf } from '../tests/e2e/lib/processes.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { startWindowManager } from '../tests/e2e/lib/windowManager.js';
import { mainWindowOf } from '../tests/e2e/lib/x11.js';
import { buildReference, clickPane, seedHome, SEEDED_PANES, shellsBelow, startDriverless, USER_DESKTOP_ENV } from './lib/driverlessStart.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const minutes = Number(process.env.ZARN_IDLE_MINUTES) || (quick ? 2 : 10);
const program = process.env.ZARN_IDLE_BINARY;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

// The PSS of process `pid` and its private memory (what only it holds: the
// PSS of a shared page also falls as other processes map it, the private
// part moves only with what the process itself keeps), in KiB.
function memoryKiB(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
    return { pss: field('Pss'), private: field('Private_Clean') + field('Private_Dirty') };
  } catch {
    return { pss: 0, private: 0 };
  }
}

// The memory of the web process(es) below `pid` and the PSS of `pid` itself.
function memoryParts(pid) {
  const web = descendantsOf(pid).filter((p) => p.comm.startsWith('WebKitWebProces')).map((p) => memoryKiB(p.pid));
  return {
    web: web.reduce((sum, m) => sum + m.pss, 0),
    webPrivate: web.reduce((sum, m) => sum + m.private, 0),
    own: memoryKiB(pid).pss,
  };
}

async function main() {
  console.log(`idle memory benchmark: ${program}, ${minutes} minutes${quick ? ' (quick)' : ''}`);
  console.log(`machine: ${availableParallelism()} cores, load average ${load()}`);
  const work = mkdtempSync(join(tmpdir(), 'zarn-idle-memory-'));
  const wm = await startWindowManager();
  const started = [];
  try {
    const referenceProgram = buildReference(work);
    const seed = await seedHome();
    try {
      const app = await startDriverless(program, seed, { env: USER_DESKTOP_ENV });
      started.push(app);
      await waitFor(`${SEEDED_PANES} shells below the program`, () => shellsBelow(app.pid) >= SEEDED_PANES, { timeout: 60_000 });
      const reference = await startDriverless(referenceProgram, null, { env: USER_DESKTOP_ENV });
      started.push(reference);
      await delay(3000);
      await clickPane(await mainWindowOf(reference.pid));
      await clickPane(await mainWindowOf(app.pid)); // last, so it is the window with the focus
      const startedAt = Date.now();
      console.log(`each minute since the click: web process PSS (its private part) / own process PSS, load average at each:`);
      const samples = [];
      for (let minute = 1; minute <= minutes; minute += 1) {
        await delay(Math.max(0, startedAt + minute * 60_000 - Date.now()));
        const sample = { minute, program: memoryParts(app.pid), reference: memoryParts(reference.pid) };
        samples.push(sample);
        const parts = (m) => `${mib(m.web).padStart(9)} (${mib(m.webPrivate).padStart(9)}) / ${mib(m.own).padStart(8)}`;
        console.log(`  ${String(minute).padStart(2)} min  program ${parts(sample.program)}   bare WebKitGTK window ${parts(sample.reference)}   load ${load()}`);
      }
      const first = samples[0];
      const last = samples.at(-1);
      const drift = (a, b) => `${(((b - a) / a) * 100).toFixed(1)} %`;
      const change = (key) => (label, m0, m1) => console.log(`  ${label.padEnd(22)} ${mib(m0[key])} → ${mib(m1[key])}  ${drift(m0[key], m1[key])}`);
      console.log(`web process PSS, minute ${last.minute} against minute 1 (goal: within 10 %):`);
      change('web')('program', first.program, last.program);
      change('web')('bare WebKitGTK window', first.reference, last.reference);
      console.log(`web process private memory, minute ${last.minute} against minute 1:`);
      change('webPrivate')('program', first.program, last.program);
      change('webPrivate')('bare WebKitGTK window', first.reference, last.reference);
    } finally {
      for (const app of started.reverse()) await app.close();
      rmSync(seed, { recursive: true, force: true });
    }
  } finally {
    wm.kill();
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`idle memory benchmark failed: ${error.message}`);
  process.exitCode = 1;
});
