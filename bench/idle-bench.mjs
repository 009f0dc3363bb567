// What an idle window costs, measured as a user runs the program: started
// without a driver under a window manager (openbox) on a home with one
// workspace of 4 terminal panes at a prompt, then a click into one pane so
// its cursor blinks, and the start's prefetch of the first-opened screens
// left to finish. CPU time from /proc over a still period, in % of one
// core, for the program's own process, its web process and the rest of the
// web engine's helpers, next to the bare WebKitGTK window of bench/cold-start
// idling in the same run, and the same bare window with one focused text
// field, whose caret blinks as a focused terminal's input field does:
// - focused: the default look, a pane focused;
// - animated backdrop: the same after the backdrop cycle key turned the
//   backdrop animation on;
// - minimised: the same window minimised through the window manager.
// With each, how often the threads of the program and its web process woke
// up (their context switches), which load does not inflate as it does CPU
// time.
// Started by bench/idle, which provides the display, the bus and the paths.

import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { descendantsOf } from '../tests/e2e/lib/processes.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { startWindowManager } from '../tests/e2e/lib/windowManager.js';
import { mainWindowOf } from '../tests/e2e/lib/x11.js';
import { buildReference, clickPane, seedHome, SEEDED_PANES, shellsBelow, startDriverless, USER_DESKTOP_ENV, xdotool } from './lib/driverlessStart.mjs';
import { measureInTurns } from './lib/turns.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const settings = { seconds: quick ? 8 : 30, settle: quick ? 3 : 6, rounds: quick ? 1 : 2 };
const program = process.env.ZARN_IDLE_BINARY;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

const TICK_MS = 10; // USER_HZ is 100
function cpuMs(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) * TICK_MS;
  } catch {
    return 0;
  }
}

// CPU time so far of the process, its web process(es) and its other web
// engine helpers (network, GPU), each in ms.
function cpuParts(pid) {
  const helpers = descendantsOf(pid).filter((p) => p.comm.startsWith('WebKit'));
  const web = helpers.filter((p) => p.comm.startsWith('WebKitWebProces'));
  const others = helpers.filter((p) => !p.comm.startsWith('WebKitWebProces'));
  const sum = (list) => list.reduce((total, p) => total + cpuMs(p.pid), 0);
  return { own: cpuMs(pid), web: sum(web), helpers: sum(others) };
}

// Context switches so far of each thread of the process and its web
// process(es), by thread: how often each woke up, which does not grow with
// the machine's load as CPU time does.
function switchesByThread(pid) {
  const threads = new Map();
  const pids = [pid, ...descendantsOf(pid).filter((p) => p.comm.startsWith('WebKitWebProces')).map((p) => p.pid)];
  for (const [i, owner] of pids.entries()) {
    let tids = [];
    try { tids = readdirSync(`/proc/${owner}/task`); } catch { continue; }
    for (const tid of tids) {
      try {
        const status = readFileSync(`/proc/${owner}/task/${tid}/status`, 'utf8');
        const field = (name) => Number(status.match(new RegExp(`^${name}:\\s*(\\d+)`, 'm'))?.[1] ?? 0);
        const name = status.match(/^Name:\s*(.*)$/m)?.[1] ?? '?';
        threads.set(tid, { name: `${i === 0 ? 'program' : 'web'}:${name}`, count: field('voluntary_ctxt_switches') + field('nonvoluntary_ctxt_switches') });
      } catch { /* the thread ended */ }
    }
  }
  return threads;
}

// Wake-ups per second over the period, in all and by thread name, largest first.
function wakeupRates(before, after, seconds) {
  const byName = new Map();
  for (const [tid, now] of after) {
    const woke = now.count - (before.get(tid)?.count ?? 0);
    byName.set(now.name, (byName.get(now.name) ?? 0) + woke / seconds);
  }
  const sum = (prefix) => [...byName].filter(([n]) => n.startsWith(prefix)).reduce((t, [, v]) => t + v, 0);
  const top = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 6);
  return { program: sum('program:'), web: sum('web:'), top };
}

// The share of one core each part used over `seconds` of stillness, and
// how often its threads woke up.
async function idleShare(pid, seconds) {
  const before = cpuParts(pid);
  const switchesBefore = switchesByThread(pid);
  const startedAt = performance.now();
  await delay(seconds * 1000);
  const after = cpuParts(pid);
  const elapsed = performance.now() - startedAt;
  const share = (key) => (100 * (after[key] - before[key])) / elapsed;
  const wakeups = wakeupRates(switchesBefore, switchesByThread(pid), elapsed / 1000);
  return { own: share('own'), web: share('web'), helpers: share('helpers'), wakeups };
}

async function measureProgram(seed) {
  const app = await startDriverless(program, seed, { env: USER_DESKTOP_ENV });
  try {
    await waitFor(`${SEEDED_PANES} shells below the program`, () => shellsBelow(app.pid) >= SEEDED_PANES, { timeout: 60_000 });
    const window = await mainWindowOf(app.pid);
    await delay(settings.settle * 1000); // the prompts, the first gauges
    await clickPane(window);
    // The start's last work, fetching the first-opened screens' chunks,
    // waits for the page to be left alone and so comes after the click; it
    // is not what an idle window costs.
    await waitFor('the page to fetch its first-opened screens', () => 'screens-prefetched' in app.stages, { timeout: 90_000 });
    const prefetchedAfterPaint = app.stages['screens-prefetched'] - app.stages['main-view-painted'];
    await delay(2000);
    const focused = await idleShare(app.pid, settings.seconds);
    await xdotool('key', 'ctrl+shift+m'); // backdrop cycle: off → animation
    await delay(2000);
    const animated = await idleShare(app.pid, settings.seconds);
    await xdotool('windowminimize', window);
    await delay(2000);
    const hidden = await idleShare(app.pid, settings.seconds);
    return { focused, animated, hidden, prefetchedAfterPaint };
  } finally {
    await app.close();
  }
}

// The bare window clicked; with `field`, its page holds one focused text
// field whose caret blinks, as a focused terminal's input field does.
async function measureReference(reference, field = false) {
  const app = await startDriverless(reference, null, { env: { ...USER_DESKTOP_ENV, ...(field ? { BARE_WEBKIT_FIELD: '1' } : {}) } });
  try {
    const window = await mainWindowOf(app.pid);
    await delay(settings.settle * 1000);
    await clickPane(window);
    await delay(2000);
    return { focused: await idleShare(app.pid, settings.seconds) };
  } finally {
    await app.close();
  }
}

const pct = (v) => `${v.toFixed(2)} %`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
function line(label, samples, goal) {
  const part = (key) => pct(median(samples.map((s) => s[key])));
  const each = samples.map((s) => `${s.web.toFixed(1)}/${s.own.toFixed(1)}`).join(', ');
  console.log(`  ${label.padEnd(34)} web process ${part('web').padStart(8)}  program ${part('own').padStart(7)}  other helpers ${part('helpers').padStart(7)}${goal ? `  (goal ${goal})` : ''}  [web/program each round: ${each}]`);
}

async function main() {
  console.log(`idle benchmark: ${program}${quick ? ' (quick)' : ''}`);
  console.log(`machine: ${availableParallelism()} cores, load average ${load()}`);
  const work = mkdtempSync(join(tmpdir(), 'zarn-idle-'));
  const wm = await startWindowManager();
  try {
    const reference = buildReference(work);
    const seed = await seedHome();
    try {
      const [referenceRuns, fieldRuns, programRuns] = await measureInTurns(settings.rounds, [
        () => measureReference(reference),
        () => measureReference(reference, true),
        () => measureProgram(seed),
      ]);
      console.log(`load average after the runs ${load()}`);
      console.log(`the program's screens were prefetched ${programRuns.map((r) => `${(r.prefetchedAfterPaint / 1000).toFixed(1)} s`).join(', ')} after its painted main view; each still period starts after that`);
      console.log(`CPU over ${settings.seconds} s of stillness, % of one core (median of ${settings.rounds} rounds), under openbox, software GL:`);
      line('bare WebKitGTK window, clicked', referenceRuns.map((r) => r.focused));
      line('  with a focused text field', fieldRuns.map((r) => r.focused));
      line(`program, ${SEEDED_PANES} panes, one focused`, programRuns.map((r) => r.focused), 'web <= 2 %, program <= 1 %');
      line('  with the backdrop animation', programRuns.map((r) => r.animated), 'web <= 15 %');
      line('  minimised (animation on)', programRuns.map((r) => r.hidden), '<= 0.5 % beyond the bare window');
      const total = (sample) => sample.web + sample.own + sample.helpers;
      const beyond = median(programRuns.map((r) => total(r.hidden))) - median(referenceRuns.map((r) => total(r.focused)));
      console.log(`  minimised, all its processes beyond the bare window's: ${pct(beyond)}  (goal <= 0.5 %)`);
      console.log('wake-ups per second over the same periods (the first round), program / web process, and the threads that woke most:');
      const woke = (label, sample) => console.log(`  ${label.padEnd(34)} ${sample.wakeups.program.toFixed(0).padStart(5)} / ${sample.wakeups.web.toFixed(0).padStart(5)}   ${sample.wakeups.top.map(([n, v]) => `${n} ${v.toFixed(0)}`).join(', ')}`);
      woke('bare WebKitGTK window, clicked', referenceRuns[0].focused);
      woke('  with a focused text field', fieldRuns[0].focused);
      woke(`program, ${SEEDED_PANES} panes, one focused`, programRuns[0].focused);
      woke('  with the backdrop animation', programRuns[0].animated);
      woke('  minimised (animation on)', programRuns[0].hidden);
    } finally {
      rmSync(seed, { recursive: true, force: true });
    }
  } finally {
    wm.kill();
    rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`idle benchmark failed: ${error.message}`);
  process.exitCode = 1;
});
