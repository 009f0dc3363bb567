// How fast the screens (and the code and debugger panes) a user opens first show, in the real window (started
// by bench/first-open, which provides the display and the program's path),
// once start-up has painted and fetched their chunks in idle time: from
// the click on a screen's button until its element is in the page and a
// frame has been drawn, for the first opening of each (its code's first
// run) next to its second opening in the same run and to one frame.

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
// How long the page is left idle once the start has fetched the screens.
const IDLE_MS = quick ? 1000 : 3000;
const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

// [name, what a user clicks (the last one is timed; those before it open
// the menu it sits in; "selector@text" is the one whose text starts so),
// what shows the screen, how it is closed again]
const SPLIT = '.zarn-pane[data-block-id="t1"] button[title="Split right"]';
const SCREENS = [
  ['palette', ['.zarn-palette-button'], '.zarn-palette', 'escape'],
  ['settings', ['.zarn-logo'], '.zarn-settings-nav', 'escape'],
  ['git panel', ['.zarn-git-badge'], '.zarn-git-panel', 'escape'],
  ['library', ['button[title="Save / open workspaces"]'], '.zarn-library-list, .zarn-modal', 'escape'],
  ['extensions menu', ['button[title="Extensions"]'], '.zarn-ext-menu', 'escape'],
  ['code pane', [SPLIT, '.zarn-launcher button.zarn-launcher-entry@⌨ Code editor'], '.zarn-pane[data-kind="code"] .zarn-explorer', 'pane'],
  ['debugger pane', [SPLIT, '.zarn-launcher button.zarn-launcher-entry@🐞 Native debugger'], '.zarn-pane[data-kind="debug"] .zarn-debug-pane', 'pane'],
];

const page = (browser, body, ...args) => inPage(browser, body, ...args).then((answer) => {
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
});

// In the page: the click on the last of `buttons` (the ones before it open
// its menu first) until `shown` is in the page and a frame has been drawn
// after it; then Escape closes it again, or the pane it opened is closed.
const OPEN = `async (buttons, shown, close) => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const find = (target) => {
    const [selector, text] = target.split('@');
    return [...document.querySelectorAll(selector)].find((e) => text === undefined || e.textContent.startsWith(text));
  };
  const present = async (target) => {
    for (let i = 0; i < 500 && !find(target); i += 1) await new Promise((r) => setTimeout(r, 20));
    if (!find(target)) throw new Error('nothing shows ' + target);
    return find(target);
  };
  for (const before of buttons.slice(0, -1)) {
    (await present(before)).click();
    await frame();
  }
  const last = await present(buttons[buttons.length - 1]);
  const t0 = performance.now();
  last.click();
  await new Promise((resolve, reject) => {
    const check = () => {
      if (document.querySelector(shown)) return requestAnimationFrame(() => resolve());
      if (performance.now() - t0 > 30000) return reject(new Error('nothing shows ' + shown + ' 30 s after the click'));
      requestAnimationFrame(check);
    };
    check();
  });
  const ms = performance.now() - t0;
  if (close === 'pane') {
    const node = document.querySelector(shown).closest('.zarn-pane[data-node-id]').dataset.nodeId;
    window.__zarnTestStores.workspaces.getState().closeNode(node);
  } else {
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
  }
  for (let i = 0; i < 100 && document.querySelector(shown); i += 1) await new Promise((r) => setTimeout(r, 20));
  if (document.querySelector(shown) && close !== 'pane') find(buttons[0]).click();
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
    // The start fetches the screens' chunks in idle time; the figures are
    // of the openings after that, as a user who looked at the start for a
    // moment meets them.
    await waitFor('the start to fetch the first-opened screens', () => browser.execute(
      () => performance.getEntriesByName('zarn-screens-prefetched').length > 0), { timeout: 90_000 });
    await delay(IDLE_MS);
    const figures = { frame: await page(browser, FRAME) };
    for (const [name, buttons, shown, close] of SCREENS) {
      const first = await page(browser, OPEN, buttons, shown, close);
      const second = await page(browser, OPEN, buttons, shown, close);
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
    console.log(`first-open benchmark${quick ? ' (quick)' : ''}: ${STARTS} starts, each left idle ${IDLE_MS / 1000} s after the start fetched the screens' chunks; load average ${load()}`);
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
