// CPU time the program spends, from /proc: its own process and the web
// engine's helpers. On a shared machine a run's wall time swings with the
// load; the CPU time it costs swings far less, so it is the steadier figure
// for comparing one way of drawing with another.

import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { descendantsOf } from '../../tests/e2e/lib/processes.js';

const TICK_MS = 10; // USER_HZ is 100

function cpuMsOf(pid, statFile = `/proc/${pid}/stat`) {
  try {
    const text = readFileSync(statFile, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) * TICK_MS; // utime + stime
  } catch {
    return 0;
  }
}

// User and system time of the program and its WebKit processes so far.
export function programCpuMs(pid) {
  const helpers = descendantsOf(pid).filter((p) => p.comm.startsWith('WebKit'));
  return [pid, ...helpers.map((p) => p.pid)].reduce((total, p) => total + cpuMsOf(p), 0);
}

// The main thread of the web process (scripts, the widget's parsing, layout
// and drawing): the one place a pane's extra work competes with parsing.
export function pageThreadCpuMs(pid) {
  return descendantsOf(pid).filter((p) => p.comm.startsWith('WebKitWebProces'))
    .reduce((total, p) => total + cpuMsOf(p.pid, `/proc/${p.pid}/task/${p.pid}/stat`), 0);
}

// Runs `work` and adds the program's CPU time for it to its answer, and the
// web process's main thread's alone.
export async function withCpu(pid, work) {
  const before = programCpuMs(pid);
  const pageBefore = pageThreadCpuMs(pid);
  const answer = await work();
  return { ...answer, cpuMs: programCpuMs(pid) - before, pageThreadMs: pageThreadCpuMs(pid) - pageBefore };
}

// With ZARN_BENCH_PROFILE=<prefix>, records where the program spends its
// time during `work` (perf, every process of the program) into
// <prefix>-<name>.data; otherwise just runs it.
export async function profiled(pid, name, work) {
  const prefix = process.env.ZARN_BENCH_PROFILE;
  if (!prefix) return work();
  const pids = [pid, ...descendantsOf(pid).filter((p) => p.comm.startsWith('WebKit')).map((p) => p.pid)];
  // ZARN_BENCH_CALL_GRAPH=dwarf unwinds through code built without frame pointers (libc).
  const callGraph = process.env.ZARN_BENCH_CALL_GRAPH ?? 'fp';
  // With JSC_useJITDump=1 the page's engine writes its compiled scripts' names
  // for `perf inject --jit`, which needs perf's clock to be the monotonic one.
  const clock = process.env.JSC_useJITDump ? ['-k', 'mono'] : [];
  const perf = spawn('perf', ['record', '-F', '499', ...clock, '--call-graph', callGraph, '-o', `${prefix}-${name}.data`, '-p', pids.join(',')], { stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, 500)); // perf attaches
  try {
    return await work();
  } finally {
    const ended = new Promise((resolve) => perf.once('exit', resolve));
    perf.kill('SIGINT');
    await ended;
  }
}
