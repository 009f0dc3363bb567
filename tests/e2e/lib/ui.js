// Driving the interface the way a user meets it: the welcome dialog out of
// the way, a pointer from the X server (pressed, moved and let go in steps,
// so a test can look at the page in between), and the running program's
// stores (window.__zarnTestStores of the test-mode build) to prepare a
// workspace and read back what the interface made of an action.

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { inPage } from './page.js';
import { waitFor } from './wait.js';

const run = promisify(execFile);

// A fresh home opens with the welcome dialog over everything; a user dismisses it first.
export async function dismissWelcome(browser) {
  const start = await browser.$('.zarn-welcome button.zarn-primary');
  await start.waitForClickable({ timeout: 20_000 });
  await start.click();
  await start.waitForExist({ timeout: 10_000, reverse: true });
}

// The page's question (a confirm dialog), answered once it shows: yes or no.
// Resolves with its text; with no question this fails.
export async function answerQuestion(browser, accept) {
  const text = await waitFor('the page\'s question', async () => {
    try {
      return await browser.getAlertText();
    } catch {
      return null;
    }
  }, { timeout: 10_000 });
  if (accept) await browser.acceptAlert();
  else await browser.dismissAlert();
  return text;
}

// A user's click on `selector` (or on an element, found or being found) once
// it can be clicked; `within` narrows the selector to inside another element.
export async function click(browser, selector, within = null) {
  const element = typeof selector !== 'string' ? await selector
    : await (within ? (await browser.$(within)).$(selector) : browser.$(selector));
  await element.waitForClickable({ timeout: 20_000 });
  await element.click();
}

// An element's text inside an extension pane's frame, once `accept(text,
// element)` (which may answer a promise) takes it; without `accept`, as soon
// as the element is there.
export async function frameText(browser, extId, selector, accept) {
  const frame = await browser.$(`iframe.zarn-ext-frame[data-extension-id="${extId}"]`);
  await frame.waitForExist({ timeout: 20_000 });
  await browser.switchToFrame(frame);
  try {
    return await waitFor(`${selector} in the ${extId} frame`, async () => {
      const el = await browser.$(selector);
      if (!(await el.isExisting())) return false;
      const text = await el.getText();
      return accept === undefined || (await accept(text, el)) ? text : false;
    }, { timeout: 20_000 });
  } finally {
    await browser.switchToParentFrame();
  }
}

// Keys typed one at a time: the driver presses all keys of one call before it
// lets any go, so a key that comes twice in a call would be typed once.
export async function typeKeys(browser, text) {
  for (const key of text) await browser.keys(key);
}

// Runs `body(stores)` in the page (source text: no outer variables) and
// returns its JSON result; a throw fails the test with the page's message.
export async function withStores(browser, body, ...args) {
  const answer = await inPage(browser, `async (...args) => {
    // The stores come with the main view's chunk, a moment after the bridge.
    let stores = window.__zarnTestStores;
    for (let i = 0; !stores && i < 200; i += 1) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      stores = window.__zarnTestStores;
    }
    if (!stores) throw new Error('no stores in the page (is this the test-mode build?)');
    return (${body})(stores, ...args);
  }`, ...args);
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
}

export const activeWorkspace = (browser) =>
  withStores(browser, (s) => {
    const state = s.workspaces.getState();
    return state.workspaces.find((w) => w.id === state.activeWorkspaceId);
  });

// Layout tree builders for prepared workspaces.
export const leaf = (blockId) => ({ type: 'leaf', nodeId: `n-${blockId}`, blockId });
export const split = (nodeId, direction, sizes, children) => ({ type: 'split', nodeId, direction, sizes, children });
// A pane record; by default of a kind whose body starts nothing (no
// terminal session, no web view), so a layout test meets only the frames.
export const pane = (id, extra = {}) => ({ id, kind: 'tasks', title: `pane ${id}`, ...extra });
export const terminal = (id, extra = {}) => ({ id, kind: 'terminal', title: `pane ${id}`, shell: 'bash', cwd: '/tmp', ...extra });

// Makes `workspace` the only, active workspace and waits until every one of
// its panes is drawn.
export async function showWorkspace(browser, workspace) {
  const ws = { maximizedNodeId: null, ...workspace };
  await withStores(browser, (s, w) => {
    s.workspaces.setState({ workspaces: [w], activeWorkspaceId: w.id });
  }, ws);
  const ids = Object.keys(ws.blocks);
  await waitFor(`the panes ${ids.join(', ')} to be drawn`, () => browser.execute(
    (list) => list.every((id) => document.querySelector(`.zarn-pane[data-block-id="${id}"]`)), ids));
}

// The tree with only what a user sees: leaves as their block ids, splits as
// { direction, children } (and sizes when `withSizes`).
export function shapeOf(node, withSizes = false) {
  if (!node) return null;
  if (node.type === 'leaf') return node.blockId;
  const shape = { direction: node.direction, children: node.children.map((c) => shapeOf(c, withSizes)) };
  if (withSizes) shape.sizes = node.sizes.map((v) => Math.round(v * 10) / 10);
  return shape;
}

export function findNode(node, nodeId) {
  if (!node) return null;
  if (node.nodeId === nodeId) return node;
  if (node.type !== 'split') return null;
  for (const child of node.children) {
    const found = findNode(child, nodeId);
    if (found) return found;
  }
  return null;
}

// A point of an element (fractions of its box, default its centre) in the
// window's physical pixels. An element that is not drawn (an empty box, as
// with display: none) has no point.
export async function pointOf(browser, selector, fx = 0.5, fy = 0.5) {
  const at = await browser.execute((sel, x, y) => {
    const element = document.querySelector(sel);
    if (!element) return null;
    const box = element.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) return null;
    const scale = window.devicePixelRatio;
    return { x: Math.round((box.left + box.width * x) * scale), y: Math.round((box.top + box.height * y) * scale) };
  }, selector, fx, fy);
  if (!at) throw new Error(`nothing drawn in the page matches ${selector}`);
  return at;
}

// The X server's pointer over the window: each step is
// ['move', {x, y}] | ['down'] | ['up'], sent in one xdotool call with `gap`
// seconds after each.
export async function pointer(windowId, steps, { gap = 0.05 } = {}) {
  const args = [];
  for (const [kind, at] of steps) {
    if (kind === 'move') args.push('mousemove', '--window', String(windowId), String(at.x), String(at.y));
    else args.push(kind === 'down' ? 'mousedown' : 'mouseup', '1');
    args.push('sleep', String(gap));
  }
  await run('xdotool', args, { timeout: 10_000 });
}

// Moves from `from` to `to` in `count` even steps (a drag has to be seen moving).
export function path(from, to, count = 8) {
  return Array.from({ length: count }, (_, i) => ['move', {
    x: Math.round(from.x + ((to.x - from.x) * (i + 1)) / count),
    y: Math.round(from.y + ((to.y - from.y) * (i + 1)) / count),
  }]);
}
