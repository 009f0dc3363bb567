// Reads what the program told the X server about its window: the properties
// a window manager would act on (title, size hints, Motif decoration hints)
// and the window's geometry. There is no window manager under the test
// display, so these hints are the whole truth about decorations and limits.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './wait.js';

const run = promisify(execFile);

async function tool(command, args) {
  const { stdout } = await run(command, args, { env: process.env, timeout: 10_000 });
  return stdout;
}

// The visible top-level windows that carry the program's pid (_NET_WM_PID).
export async function visibleWindowsOf(pid) {
  try {
    const out = await tool('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]);
    return out.split('\n').map((s) => s.trim()).filter(Boolean).map(Number);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

// The deadline only ends a test that goes wrong: a loaded machine can take many
// seconds to map a window or to answer the X tools.
export async function mainWindowOf(pid, timeout = 60_000) {
  return waitFor(`a visible window of pid ${pid}`, async () => {
    const windows = await visibleWindowsOf(pid);
    return windows.length === 1 ? windows[0] : undefined;
  }, { timeout });
}

export async function geometry(windowId) {
  const out = await tool('xdotool', ['getwindowgeometry', '--shell', String(windowId)]);
  const values = Object.fromEntries(out.trim().split('\n').map((line) => line.split('=')));
  return { x: Number(values.X), y: Number(values.Y), width: Number(values.WIDTH), height: Number(values.HEIGHT) };
}

// One property as xprop prints it ("NAME(TYPE) = value" or "NAME(TYPE):" plus
// indented lines), or undefined when the window does not have it.
export async function property(windowId, name) {
  const out = await tool('xprop', ['-id', String(windowId), name]);
  if (/not found|no such atom/.test(out)) return undefined;
  return out;
}

// "program specified minimum size: 720 by 480" and friends.
export function parseSizeHints(text) {
  const hints = {};
  for (const match of text.matchAll(/program specified (minimum|maximum|base) size: (\d+) by (\d+)/g)) {
    hints[match[1]] = { width: Number(match[2]), height: Number(match[3]) };
  }
  return hints;
}

// _MOTIF_WM_HINTS is five cardinals: flags, functions, decorations, input
// mode, status. Flag bit 1 (value 2) says the decorations field is meant.
export function parseMotifHints(text) {
  const match = /=\s*(.*)$/m.exec(text ?? '');
  if (!match) return undefined;
  const [flags, functions, decorations] = match[1].split(',').map((v) => Number(v.trim()));
  return { flags, functions, decorations, decorationsSet: (flags & 2) !== 0 };
}

export function parseText(text) {
  const match = /=\s*"(.*)"\s*$/m.exec(text ?? '');
  return match ? match[1] : undefined;
}
