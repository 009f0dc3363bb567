// Pictures of the running program's window, kept in $ZARN_E2E_ARTIFACTS
// (default: e2e-artifacts next to the program). They are the screen's
// pixels, taken through the program's own region capture.

import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { programPath } from './app.js';
import { invoke } from './page.js';
import { mainWindowOf } from './x11.js';

const run = promisify(execFile);

export const artifactsFolder = () => process.env.ZARN_E2E_ARTIFACTS ?? join(dirname(programPath()), 'e2e-artifacts');

// The window's pixels as the PNG `name` in the artifacts folder.
export async function savePicture(app, name) {
  const windowId = await mainWindowOf(app.pid);
  const { stdout } = await run('xdotool', ['getwindowgeometry', '--shell', String(windowId)], { timeout: 10_000 });
  const g = Object.fromEntries(stdout.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]));
  const answer = await invoke(app.browser, 'screenshot_region', { x: g.X, y: g.Y, w: g.WIDTH, h: g.HEIGHT });
  if (!answer.ok) throw new Error(`screenshot_region: ${JSON.stringify(answer)}`);
  mkdirSync(artifactsFolder(), { recursive: true });
  copyFileSync(answer.value.path, join(artifactsFolder(), name));
  await invoke(app.browser, 'capture_discard', { path: answer.value.path });
}
