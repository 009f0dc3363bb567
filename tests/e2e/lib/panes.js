// Opening panes and answering (or dismissing) the desktop's file chooser the
// way a user does, and reading the interface's forwarded log.

import { execFile } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { visibleWindowsOf } from './x11.js';
import { waitFor } from './wait.js';

const run = promisify(execFile);
const xdotool = (...args) => run('xdotool', args, { env: process.env, timeout: 10_000 });

// A fresh home's empty workspace shows the start screen; its quick panes
// open one pane each ("code", "tasks", …).
export async function openQuickPane(browser, key) {
  const chip = await browser.$(`.zarn-wizard-chip[data-quick="${key}"]`);
  await chip.waitForClickable({ timeout: 20_000 });
  await chip.click();
}

// Opens the launcher entry whose text holds `label` beside the first pane
// (its header's "Split right").
export async function splitPaneTo(browser, label) {
  const split = await browser.$('.zarn-pane button[title="Split right"]');
  await split.waitForClickable({ timeout: 20_000 });
  await split.click();
  const launcher = await browser.$('.zarn-launcher');
  const entry = await launcher.$(`button*=${label}`);
  await entry.waitForClickable({ timeout: 15_000 });
  await entry.click();
}

// The file chooser the program opened (a second window of its pid): the
// location is typed as a user would (Ctrl+L, the path, Enter). Keys typed
// while the chooser is still settling (its folder loading, the location
// field appearing) can be lost, so a chooser still open a while later gets
// the location typed again over whatever its field holds.
export async function chooseInFileDialog(pid, path, mainWindow, { attempts = 3 } = {}) {
  const dialog = await waitFor('the file chooser to open', async () => {
    const windows = await visibleWindowsOf(pid);
    return windows.find((w) => w !== mainWindow);
  }, { timeout: 15_000 });
  const closed = async () => !(await visibleWindowsOf(pid)).includes(dialog);
  for (let attempt = 1; ; attempt += 1) {
    await xdotool('windowactivate', '--sync', String(dialog));
    await waitFor('the file chooser to have the keyboard', async () => (await xdotool('getactivewindow')).stdout.trim() === String(dialog));
    await xdotool('key', '--clearmodifiers', 'ctrl+l');
    await xdotool('key', '--clearmodifiers', 'ctrl+a');
    await xdotool('type', '--delay', '20', path);
    await xdotool('key', 'Return');
    try {
      await waitFor('the file chooser to close', closed, { timeout: attempt < attempts ? 5_000 : 15_000 });
      return;
    } catch (e) {
      if (attempt >= attempts) throw e;
    }
  }
}

// The file chooser the program opened, answered with one key as a user
// does: Escape says no, Return takes what it offers.
export async function pressInFileDialog(pid, mainWindow, key) {
  const dialog = await waitFor('the file chooser to open', async () => {
    const windows = await visibleWindowsOf(pid);
    return windows.find((w) => w !== mainWindow);
  }, { timeout: 15_000 });
  await xdotool('windowactivate', '--sync', String(dialog));
  await waitFor('the file chooser to have the keyboard', async () => (await xdotool('getactivewindow')).stdout.trim() === String(dialog));
  await xdotool('key', '--clearmodifiers', key);
  await waitFor('the file chooser to close', async () => !(await visibleWindowsOf(pid)).includes(dialog), { timeout: 15_000 });
}

// The interface's own log lines ("zarn.log" in the program's log folder).
export function forwardedLog(home) {
  const name = readdirSync(home, { recursive: true }).find((p) => p === 'zarn.log' || String(p).endsWith('/zarn.log'));
  return name ? readFileSync(join(home, name), 'utf8') : '';
}
