// What the tests learn about processes comes from /proc: which processes a
// driver or the program started, whether they still run, and how much memory
// they hold. The program is started by WebKitWebDriver, not by the test, so
// its pid is found as a child of the driver.

import { readFileSync, readdirSync } from 'node:fs';
import { waitFor } from './wait.js';

// Fields of /proc/<pid>/stat after the command name, which may hold spaces.
function statFields(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const close = text.lastIndexOf(')');
  return { comm: text.slice(text.indexOf('(') + 1, close), rest: text.slice(close + 2).split(' ') };
}

export function processInfo(pid) {
  try {
    const { comm, rest } = statFields(pid);
    return { pid, comm, state: rest[0], ppid: Number(rest[1]) };
  } catch {
    return undefined;
  }
}

// A zombie has ended; only its parent has not collected it yet.
export function isRunning(pid) {
  const info = processInfo(pid);
  return info !== undefined && info.state !== 'Z' && info.state !== 'X';
}

export function allProcesses() {
  const list = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const info = processInfo(Number(name));
    if (info) list.push(info);
  }
  return list;
}

export function childrenOf(pid) {
  return allProcesses().filter((p) => p.ppid === pid && p.state !== 'Z');
}

// Every running process below `pid`, nearest first.
export function descendantsOf(pid) {
  const byParent = new Map();
  for (const p of allProcesses()) {
    if (p.state === 'Z') continue;
    if (!byParent.has(p.ppid)) byParent.set(p.ppid, []);
    byParent.get(p.ppid).push(p);
  }
  const found = [];
  const queue = [pid];
  while (queue.length) {
    for (const child of byParent.get(queue.shift()) ?? []) {
      found.push(child);
      queue.push(child.pid);
    }
  }
  return found;
}

export function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').filter(Boolean);
  } catch {
    return [];
  }
}

// A "Name:   123 kB" line of a /proc file, in KiB, or undefined once the
// process is gone.
function kibLine(file, name) {
  try {
    const match = new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(readFileSync(file, 'utf8'));
    return match ? Number(match[1]) : undefined;
  } catch {
    return undefined;
  }
}

// Resident memory in KiB (VmRSS).
export const residentKiB = (pid) => kibLine(`/proc/${pid}/status`, 'VmRSS');

// Proportional set size in KiB: shared pages split among the processes
// that map them.
export const proportionalKiB = (pid) => kibLine(`/proc/${pid}/smaps_rollup`, 'Pss');

// Start time of the process in seconds since boot, from its stat line.
export function startedAtSecondsSinceBoot(pid) {
  const ticksPerSecond = 100; // USER_HZ is 100 on every Linux this runs on
  return Number(statFields(pid).rest[19]) / ticksPerSecond;
}

export async function waitForExit(pid, what, timeout = 10_000) {
  await waitFor(`${what} (pid ${pid}) to end`, () => !isRunning(pid), { timeout });
}

// Ends a process this run started, harder if it does not listen.
export async function stopProcess(pid, what, timeout = 5_000) {
  if (!isRunning(pid)) return;
  try { process.kill(pid, 'SIGTERM'); } catch { return; }
  try {
    await waitForExit(pid, what, timeout);
  } catch {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
    await waitForExit(pid, what, timeout);
  }
}
