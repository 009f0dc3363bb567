// Frame times of desktop mode and the VR star map in the real window
// (started by bench/desktop, which provides the display and the program's
// path). A frame time is the gap between two animation frames of the page:
//
// - idle page: the cockpit with one empty workspace, nothing moving — the
//   reference of the same run;
// - desktop, 12 windows, one dragged: twelve workspace windows (a terminal
//   and a task queue in each), the pointer dragging one title bar around in
//   small steps (the X server's pointer, as a user's);
// - VR star map, 16 panes: sixteen terminals in the active workspace with
//   mixed statuses (thinking, awaiting, speaking, done, error, idle), so
//   every status effect draws; measured from the moment the statuses are
//   set, while the map still grows in, and once more right after.
//
// performance.now() ticks in whole milliseconds in this web engine.
// ZARN_BENCH_PROFILE=<prefix> records where the program's processes spend
// their time during the drag and the star map (perf, <prefix>-drag.data and
// <prefix>-vr.data).

import { launchApp } from '../tests/e2e/lib/app.js';
import { inPage, setScriptTimeout, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { dismissWelcome, path, pointer, pointOf, withStores } from '../tests/e2e/lib/ui.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { startWindowManager } from '../tests/e2e/lib/windowManager.js';
import { stopProcess } from '../tests/e2e/lib/processes.js';
import { mainWindowOf } from '../tests/e2e/lib/x11.js';
import { summary } from './lib/figures.mjs';
import { profiled } from './lib/cpuTime.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const FRAMES = quick ? 60 : 600;
// A measurement ends after FRAMES frames or this long, whichever comes first.
const MEASURE_MS = quick ? 5_000 : 20_000;

const page = (browser, body, ...args) => inPage(browser, body, ...args).then((answer) => {
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
});

// Starts recording the gaps between animation frames.
const startFrames = (browser) => page(browser, `async () => {
  const rec = window.__benchFrames = { gaps: [], last: null, on: true };
  const tick = (t) => {
    if (!rec.on) return;
    if (rec.last !== null) rec.gaps.push(t - rec.last);
    rec.last = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}`);
const stopFrames = (browser) => page(browser, `async () => { window.__benchFrames.on = false; return window.__benchFrames.gaps; }`);
const frameCount = (browser) => page(browser, `async () => window.__benchFrames.gaps.length`);

async function framesFor(browser) {
  await startFrames(browser);
  const end = Date.now() + MEASURE_MS;
  while (Date.now() < end && (await frameCount(browser)) < FRAMES) await new Promise((r) => setTimeout(r, 200));
  return stopFrames(browser);
}
const idleFrames = framesFor;

const leaf = (blockId) => ({ type: 'leaf', nodeId: `n-${blockId}`, blockId });
const split = (nodeId, children) => ({ type: 'split', nodeId, direction: 'horizontal', sizes: children.map(() => 100 / children.length), children });

function desktopWorkspaces() {
  return Array.from({ length: 12 }, (_, i) => {
    const t = `t${i}`;
    const q = `q${i}`;
    return {
      id: `ws${i}`, name: `Workspace ${i + 1}`, maximizedNodeId: null,
      blocks: { [t]: { id: t, kind: 'terminal', title: `shell ${i + 1}`, shell: 'bash', cwd: '/tmp' }, [q]: { id: q, kind: 'tasks', title: 'tasks' } },
      root: split(`s${i}`, [leaf(t), leaf(q)]),
    };
  });
}

async function desktopDrag(browser, windowId) {
  await withStores(browser, (s, list) => {
    s.workspaces.setState({ workspaces: list, activeWorkspaceId: list[0].id });
  }, desktopWorkspaces());
  await browser.$('button[title="Desktop mode — full-screen workspace desktop"]').click();
  await browser.$('.zarn-desktop').waitForDisplayed({ timeout: 20_000 });
  // Each window opened by a click on its desktop icon.
  for (let i = 0; i < 12; i += 1) {
    await browser.$(`.zarn-desk-icon[data-workspace-id="ws${i}"]`).click();
    await browser.$(`.zarn-desk-window[data-window-id="ws${i}"] .zarn-pane[data-block-id="t${i}"]`).waitForDisplayed({ timeout: 30_000 });
  }
  await waitFor('the twelve terminals to start', () => withStores(browser, (s) =>
    s.workspaces.getState().workspaces.every((w) => Object.values(w.blocks).every((b) => b.kind !== 'terminal' || b.ptyId))), { timeout: 60_000 });
  const sel = '.zarn-desk-window[data-window-id="ws11"] .zarn-desk-count';
  const from = await pointOf(browser, sel);
  // Back and forth across the middle of the stage, never into an edge band.
  const far = { x: from.x + 300, y: from.y + 160 };
  const round = [...path(from, far, 40), ...path(far, from, 40)];
  const rounds = quick ? 1 : 6;
  await pointer(windowId, [['move', from], ['down']], { gap: 0.05 });
  await startFrames(browser);
  // One round per pointer call (a call has a 10 s limit).
  for (let r = 0; r < rounds; r += 1) await pointer(windowId, round, { gap: 0.016 });
  const gaps = await stopFrames(browser);
  await pointer(windowId, [['up']]);
  return gaps;
}

const STATUSES = ['thinking', 'awaiting', 'speaking', 'done', 'error', 'idle', 'thinking', 'awaiting'];

async function vrFrames(browser) {
  const blocks = {};
  const ids = Array.from({ length: 16 }, (_, i) => `v${i}`);
  for (const id of ids) blocks[id] = { id, kind: 'terminal', title: `agent ${id}`, shell: 'bash', cwd: '/tmp' };
  const root = split('vs', [split('va', ids.slice(0, 8).map(leaf)), split('vb', ids.slice(8).map(leaf))]);
  await withStores(browser, (s, ws) => {
    s.desktop.getState().disable();
    s.workspaces.setState({ workspaces: [ws], activeWorkspaceId: ws.id });
  }, { id: 'vr', name: 'vr', blocks, root, maximizedNodeId: null });
  await browser.$('.zarn-desktop').waitForExist({ timeout: 20_000, reverse: true });
  await browser.$('button[title^="VR mode (Preview)"]').click();
  await browser.$('.zarn-vr-canvas').waitForDisplayed({ timeout: 20_000 });
  // Statuses set after the terminals started, so their own detection does not undo them at once.
  await waitFor('the sixteen terminals to start', () => withStores(browser, (s) =>
    Object.values(s.workspaces.getState().workspaces[0].blocks).every((b) => b.ptyId)), { timeout: 60_000 });
  await withStores(browser, (s, list, statuses) => {
    const now = Date.now();
    list.forEach((id, i) => s.paneStatus.getState().setStatus(id, {
      status: statuses[i % statuses.length], statusSince: now, tokens: 1000 * i, tokenLimit: 20000,
    }));
  }, ids, STATUSES);
  const gaps = await framesFor(browser);
  const drawn = await page(browser, `async () => Number(document.querySelector('.zarn-vr-canvas').dataset.frames)`);
  // The same map once more, long after it grew in and its labels faded in.
  const grown = await framesFor(browser);
  return { gaps, drawn, grown };
}

const ms = (s) => `p50 ${s.p50.toFixed(1).padStart(5)} ms  p99 ${s.p99.toFixed(1).padStart(5)} ms  max ${s.max.toFixed(0).padStart(4)} ms  (n ${s.n})`;

async function main() {
  const wm = await startWindowManager();
  const app = await launchApp({ startTimeout: 600_000 });
  try {
    await waitForTestBridge(app.browser);
    await setScriptTimeout(app.browser, 300_000);
    await dismissWelcome(app.browser);
    const windowId = await mainWindowOf(app.pid);
    const idle = await idleFrames(app.browser);
    const drag = await profiled(app.pid, 'drag', () => desktopDrag(app.browser, windowId));
    const idleFull = await idleFrames(app.browser); // full screen, desktop shown, nothing moving
    const vr = await profiled(app.pid, 'vr', () => vrFrames(app.browser));
    console.log('frame time, ms between animation frames (same run):');
    console.log(`  idle page, cockpit (reference)                    ${ms(summary(idle))}`);
    console.log(`  desktop, 12 windows, no drag                      ${ms(summary(idleFull))}`);
    console.log(`  desktop, 12 windows, one dragged                  ${ms(summary(drag))}`);
    console.log(`  VR star map, 16 panes, every status effect        ${ms(summary(vr.gaps))}  (${vr.drawn} map frames)`);
    console.log(`    the same, from the end of that measurement      ${ms(summary(vr.grown))}  (the map grown in, its terminals started)`);
  } finally {
    await app.close();
    await stopProcess(wm.pid, 'openbox');
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
