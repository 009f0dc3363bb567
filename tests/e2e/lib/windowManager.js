// A real window manager on the test display, for tests of what users do
// through it (maximize, close with Alt+F4).

import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './wait.js';

// Openbox takes the display's window manager selection; it is up once the
// root window names a supporting window manager.
export async function startWindowManager() {
  const wm = spawn('openbox', ['--sm-disable'], { env: process.env, stdio: 'ignore' });
  await waitFor('openbox to manage the display', async () => {
    if (wm.exitCode !== null) throw new Error(`openbox ended with ${wm.exitCode}`);
    const { stdout } = await promisify(execFile)('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { timeout: 10_000 });
    return /window id/.test(stdout);
  });
  return wm;
}
