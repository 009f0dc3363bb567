// Starting the program as a user's desktop does, without a driver, for the
// benchmarks that measure it so: the bare WebKitGTK reference window they
// compare it with, a home seeded once (by the test-mode build, through its
// test bridge) with one workspace of terminal panes, and a start of either
// on a copy of that home that resolves once its first main view is painted.

import { spawn, execFile, execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { freshEnvironment, launchApp, makeHomeFolder } from '../../tests/e2e/lib/app.js';
import { waitForTestBridge } from '../../tests/e2e/lib/page.js';
import { descendantsOf, stopProcess } from '../../tests/e2e/lib/processes.js';
import { dismissWelcome, leaf, showWorkspace, split, terminal } from '../../tests/e2e/lib/ui.js';
import { waitFor } from '../../tests/e2e/lib/wait.js';
import { geometry } from '../../tests/e2e/lib/x11.js';

const here = new URL('..', import.meta.url).pathname;

export const xdotool = (...args) => promisify(execFile)('xdotool', args.map(String), { env: process.env, timeout: 10_000 });

// As a user's desktop starts them: the window tests' display turns the web
// engine's DMA-BUF renderer off, which a user's session does not. The bare
// window keeps it on and composites with GL (the software rasteriser here);
// the program turns it off itself on a machine without a GPU.
export const USER_DESKTOP_ENV = { WEBKIT_DISABLE_DMABUF_RENDERER: null };

// A click into pane `index` of the seeded 2×2 grid (0 top-left, 1 top-right,
// 2 and 3 below; below the 36 px title bar, above the 32 px status bar), as
// a user gives a terminal the focus.
export async function clickPane(window, index = 0) {
  const { width, height } = await geometry(window);
  const x = index % 2 === 0 ? 0.25 : 0.75;
  const y = index < 2 ? 0.4 : 0.9;
  await xdotool('mousemove', '--window', window, Math.round(width * x), Math.round(36 + (height - 68) * y));
  await xdotool('click', 1);
}

// The bare window, built into `work` from bench/cold-start-refs/bare-webkit.c.
export function buildReference(work) {
  const program = join(work, 'bare-webkit');
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' });
  execFileSync('cc', ['-O2', '-o', program, join(here, 'cold-start-refs/bare-webkit.c'), ...flags.trim().split(/\s+/)]);
  return program;
}

// A home with one workspace of 4 terminal panes in a 2×2 grid, left behind
// by the test-mode build: past the sign-in card as a guest, past the welcome.
export async function seedHome() {
  const home = makeHomeFolder();
  const app = await launchApp({ home });
  try {
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    const ids = ['t1', 't2', 't3', 't4'];
    const row = (pair, i) => split(`row${i}`, 'horizontal', [50, 50], pair.map(leaf));
    const root = split('rows', 'vertical', [50, 50], [row(ids.slice(0, 2), 0), row(ids.slice(2), 1)]);
    const blocks = Object.fromEntries(ids.map((id) => [id, terminal(id, { cwd: home })]));
    await showWorkspace(app.browser, { id: 'bench', name: 'bench', root, blocks });
    await delay(1500); // the layout's debounced write
  } finally {
    await app.close();
  }
  return home;
}
export const SEEDED_PANES = 4;

// The program's terminals are up once `count` shells run below it.
export const shellsBelow = (pid) => descendantsOf(pid).filter((p) => p.comm === 'bash').length;

// Starts `command` on a copy of `seed` (or an empty home) and resolves with
// the wall clock at the spawn and each start-up stage's time after it.
// `env` adds to its environment (a null removes a variable); `onLine` sees
// every line it prints on stderr.
export async function startDriverless(command, seed, { env: extra = {}, onLine = () => {} } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'zarn-cold-home-'));
  if (seed) cpSync(seed, home, { recursive: true });
  const fresh = await freshEnvironment({ home });
  const env = { ...fresh.env, ZARN_STARTUP_MARKS: '1', ...extra };
  for (const [key, value] of Object.entries(env)) if (value === null) delete env[key];
  const stages = {};
  const spawnedAt = Date.now();
  const child = spawn(command, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  const lines = createInterface({ input: child.stderr });
  lines.on('line', (line) => {
    onLine(line);
    const match = /^zarn-startup (\S+) (\d+(?:\.\d+)?)$/.exec(line);
    if (match && !(match[1] in stages)) stages[match[1]] = Number(match[2]) - spawnedAt;
  });
  const ended = new Promise((resolve) => child.once('exit', resolve));
  const run = {
    pid: child.pid,
    stages,
    async close() {
      await stopProcess(child.pid, command);
      await ended;
      await fresh.close();
      rmSync(home, { recursive: true, force: true });
    },
  };
  try {
    await waitFor(`${command} to print its painted main view (is the home seeded past the sign-in card?)`,
      () => 'main-view-painted' in stages || child.exitCode !== null, { timeout: 60_000 });
    if (child.exitCode !== null) throw new Error(`${command} ended with ${child.exitCode} before its first frame`);
  } catch (error) {
    await run.close();
    throw error;
  }
  return run;
}
