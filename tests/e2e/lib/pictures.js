// Pictures of the running program's window, kept in $ZARN_E2E_ARTIFACTS
// (default: e2e-artifacts next to the program). They are the screen's
// pixels, taken through the program's own region capture.

import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { programPath } from './app.js';
import { invoke } from './page.js';
import { geometry, mainWindowOf } from './x11.js';

export const artifactsFolder = () => process.env.ZARN_E2E_ARTIFACTS ?? join(dirname(programPath()), 'e2e-artifacts');

// Captures a physical rectangle of the screen into a PNG file the program
// hands back; `use` reads it before the file is discarded.
async function captured(browser, rect, use) {
  const answer = await invoke(browser, 'screenshot_region', rect);
  if (!answer.ok) throw new Error(`screenshot_region: ${JSON.stringify(answer)}`);
  try {
    return use(answer.value.path);
  } finally {
    await invoke(browser, 'capture_discard', { path: answer.value.path });
  }
}

// The screen's pixels of a physical rectangle, decoded.
export const screenPixels = (browser, { x, y, w, h }) =>
  captured(browser, { x, y, w, h }, (path) => decodePng(readFileSync(path)));

// The window's pixels as the PNG `name` in the artifacts folder; returns its bytes.
export async function savePicture(app, name) {
  const { x, y, width, height } = await geometry(await mainWindowOf(app.pid));
  const file = join(artifactsFolder(), name);
  mkdirSync(artifactsFolder(), { recursive: true });
  return captured(app.browser, { x, y, w: width, h: height }, (path) => {
    copyFileSync(path, file);
    return readFileSync(file);
  });
}

// The colour the screen shows at a point of the window (physical pixels).
export async function screenColour(browser, windowId, at) {
  const origin = await geometry(windowId);
  return (await screenPixels(browser, { x: origin.x + at.x, y: origin.y + at.y, w: 1, h: 1 })).at(0, 0);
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
