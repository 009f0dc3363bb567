// Pictures of the running program's window, kept in $ZARN_E2E_ARTIFACTS
// (default: e2e-artifacts next to the program). They are the screen's
// pixels, taken through the program's own region capture.

import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { programPath } from './app.js';
import { invoke } from './page.js';
import { geometry, mainWindowOf } from './x11.js';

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

// The colour the screen shows at a point of the window (physical pixels).
export async function screenColour(browser, windowId, at) {
  const origin = await geometry(windowId);
  const answer = await invoke(browser, 'screenshot_region', { x: origin.x + at.x, y: origin.y + at.y, w: 1, h: 1 });
  if (!answer.ok) throw new Error(`screenshot_region: ${JSON.stringify(answer)}`);
  const colour = decodePng(readFileSync(answer.value.path)).at(0, 0);
  await invoke(browser, 'capture_discard', { path: answer.value.path });
  return colour;
}

// Two colours alike but for the screen's rounding.
export const sameColour = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);

// Decodes an 8-bit RGBA PNG (what captures are) into { width, height, at(x, y) }.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0; let height = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const chunk = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') { width = chunk.readUInt32BE(0); height = chunk.readUInt32BE(4); }
    if (type === 'IDAT') data.push(chunk);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * 4;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i += 1) {
      const value = raw[y * (stride + 1) + 1 + i];
      const left = i >= 4 ? pixels[y * stride + i - 4] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= 4 ? pixels[(y - 1) * stride + i - 4] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return a <= b && a <= c ? left : b <= c ? up : upLeft;
      };
      const predictor = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      pixels[y * stride + i] = (value + predictor) & 0xff;
    }
  }
  return { width, height, at: (x, y) => [...pixels.subarray(y * stride + x * 4, y * stride + x * 4 + 3)] };
}
