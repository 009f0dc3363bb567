// How fast the screens a user opens first show, in the real window (started
// by bench/first-open, which provides the display and the program's path),
// once start-up has painted and the page has been idle for a while: from
// the click on a screen's button until its element is in the page and a
// frame has been drawn, for the first opening of each (its chunk loaded
// then) next to its second opening in the same run (nothing left to load)
// and to one frame.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { launchApp } from '../tests/e2e/lib/app.js';
import { inPage, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { dismissWelcome, leaf, showWorkspace, terminal } from '../tests/e2e/lib/ui.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { summary } from './lib/figures.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const STARTS = quick ? 1 : 3;
// How long the page is left idle after its first painted view.
const IDLE_MS = quick ? 6000 : 10_000;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// [name, the button a user clicks, what shows the screen]
const SCREENS = [
  ['palette', '.zarn-palette-button', '.zarn-palette'],
  ['settings', '.zarn-logo', '.zarn-settings-nav'],
  ['git panel', '.zarn-git-badge', '.zarn-git-panel'],
  ['library', 'button[title="Save / open workspaces"]', '.zarn-library-list, .zarn-modal'],
  ['extensions menu', 'button[title="Extensions"]', '.zarn-ext-menu'],
];

const page = (browser, body, ...args) => inPage(browser, body, ...args).then((answer) => {
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
});

// In the page: the click on `button` until `shown` is in the page and a
// frame has been drawn after it; then Escape closes it again.
const OPEN = `async (button, shown) => {
  const t0 = performance.now();
  document.querySelector(button).click();
  await new Promise((resolve) => {
    const check = () => (document.querySelector(shown) ? requestAnimationFrame(() => resolve()) : requestAnimationFrame(check));
    check();
  });
  const ms = performance.now() - t0;
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  for (let i = 0; i < 100 && document.querySelector(shown); i += 1) await new Promise((r) => setTimeout(r, 20));
  if (document.querySelector(shown)) document.querySelector(button).click();
  return ms;
}`;
const FRAME = `async () => {
  const t0 = performance.now();
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  return (performance.now() - t0) / 2;
}`;

async function oneStart(repo) {
  const app = await launchApp();
  try {
    const { browser } = app;
    await waitForTestBridge(browser);
    await dismissWelcome(browser);
    await showWorkspace(browser, { id: 'bench', name: 'bench', root: leaf('t1'), blocks: { t1: terminal('t1', { cwd: repo }) } });
    await waitFor('the branch badge', () => browser.execute(() => document.querySelector('.zarn-git-badge') !== null), { timeout: 60_000 });
    await delay(IDLE_MS);
    const figures = { frame: await page(browser, FRAME) };
    for (const [name, button, shown] of SCREENS) {
      const first = await page(browser, OPEN, button, shown);
      const second = await page(browser, OPEN, button, shown);
      figures[name] = { first, second };
    }
    return figures;
  } finally {
    await app.close();
  }
}

async function main() {
  const repo = mkdtempSync(join(tmpdir(), 'zarn-bench-open-'));
  try {
    const git = (...args) => execFileSync('git', ['-C', repo, ...args]);
    git('init', '-q', '-b', 'main');
    git('-c', 'user.email=bench@example.invalid', '-c', 'user.name=bench', 'commit', '-q', '--allow-empty', '-m', 'start');
    console.log(`first-open benchmark${quick ? ' (quick)' : ''}: ${STARTS} starts, each left idle ${IDLE_MS / 1000} s after its first painted view; load average ${load()}`);
    const starts = [];
    for (let i = 0; i < STARTS; i += 1) starts.push(await oneStart(repo));
    console.log(`load average after the starts ${load()}`);
    const ms = (v) => `${v.toFixed(0).padStart(5)} ms`;
    const frame = summary(starts.map((s) => s.frame));
    console.log(`one frame: p50 ${ms(frame.p50)}`);
    for (const [name] of SCREENS) {
      const first = summary(starts.map((s) => s[name].first));
      const second = summary(starts.map((s) => s[name].second));
      console.log(`  ${name.padEnd(16)} first opening p50 ${ms(first.p50)} (max ${ms(first.max)})   second opening p50 ${ms(second.p50)}   (goal first <= 100 ms)`);
    }
  } finally {
    rmSync(repo, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(`first-open benchmark failed: ${error.message}`);
  process.exitCode = 1;
});
