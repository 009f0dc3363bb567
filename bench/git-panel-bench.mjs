// Figures for the git manager panel in the real window (started by
// bench/git-panel, which provides the display and the program's path), on a
// repository of 10,000 tracked files of which 1,000 are changed (800
// modified in the work tree, 100 staged, 100 untracked):
//
// - `git status --porcelain=v1 -z` run alone from here (the floor: what
//   git itself needs);
// - the same status through the page's call (`git_status`: git, parsing
//   and the JSON answer over IPC);
// - the panel: a click on the pane's "⎇" badge until the section counts
//   all 1,000 changes and the rows in view are drawn (it draws only those),
//   and "↻ Refresh" until it counts a file added meanwhile.
//
// performance.now() ticks in whole milliseconds in this web engine.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../tests/e2e/lib/app.js';
import { inPage, setScriptTimeout, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { dismissWelcome, leaf, showWorkspace, terminal } from '../tests/e2e/lib/ui.js';
import { waitFor } from '../tests/e2e/lib/wait.js';
import { summary } from './lib/figures.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const TRACKED = 10_000;
const CHANGED = { modified: 800, staged: 100, untracked: 100 };
const ROWS = CHANGED.modified + CHANGED.staged + CHANGED.untracked;
const SAMPLES = quick ? 3 : 15;

const git = (repo, ...args) => execFileSync('git', ['-C', repo, ...args], { maxBuffer: 64 << 20 });

function makeRepository(folder) {
  git(folder, 'init', '-q', '-b', 'main');
  git(folder, 'config', 'user.email', 'bench@example.invalid');
  git(folder, 'config', 'user.name', 'bench');
  for (let d = 0; d < 100; d += 1) {
    mkdirSync(join(folder, `dir${d}`));
    for (let f = 0; f < TRACKED / 100; f += 1) writeFileSync(join(folder, `dir${d}`, `file${f}.txt`), `line ${d} ${f}\n`);
  }
  git(folder, 'add', '-A');
  git(folder, 'commit', '-q', '-m', 'ten thousand files');
  const nth = (i) => join(`dir${i % 100}`, `file${Math.floor(i / 100)}.txt`);
  let i = 0;
  for (let n = 0; n < CHANGED.modified; n += 1, i += 1) writeFileSync(join(folder, nth(i)), 'changed\n');
  const staged = [];
  for (let n = 0; n < CHANGED.staged; n += 1, i += 1) {
    writeFileSync(join(folder, nth(i)), 'staged\n');
    staged.push(nth(i));
  }
  git(folder, 'add', '--', ...staged);
  for (let n = 0; n < CHANGED.untracked; n += 1) writeFileSync(join(folder, `dir${n}`, `new${n}.txt`), 'new\n');
  // Warm the index's stat data once, as a repository in daily use has it.
  git(folder, 'status', '--porcelain=v1', '-z');
}

function gitAlone(folder) {
  const samples = [];
  for (let n = 0; n < SAMPLES; n += 1) {
    const start = process.hrtime.bigint();
    git(folder, 'status', '--porcelain=v1', '-z');
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return summary(samples);
}

const page = (browser, body, ...args) => inPage(browser, body, ...args).then((answer) => {
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
});

// In the page: the time from `start()` until `done()` holds and a frame
// has been drawn after it.
const TIMED = `async (startSource, doneSource) => {
  const start = new Function(startSource);
  const done = new Function(doneSource);
  const t0 = performance.now();
  start();
  await new Promise((resolve) => {
    const check = () => (done() ? requestAnimationFrame(() => resolve()) : requestAnimationFrame(check));
    check();
  });
  return performance.now() - t0;
}`;

async function main() {
  const folder = mkdtempSync(join(tmpdir(), 'zarn-bench-git-'));
  let app;
  try {
    makeRepository(folder);
    const floor = gitAlone(folder);

    app = await launchApp({ startTimeout: 900_000 });
    const { browser } = app;
    await waitForTestBridge(browser);
    await setScriptTimeout?.(browser, 120_000);
    await dismissWelcome(browser);
    await showWorkspace(browser, { id: 'bench', name: 'bench', root: leaf('g1'), blocks: { g1: terminal('g1', { cwd: folder }) } });
    await waitFor('the branch badge', () => browser.execute(() => document.querySelector('.zarn-git-badge') !== null), { timeout: 60_000 });

    const ipc = [];
    for (let n = 0; n < SAMPLES; n += 1) {
      ipc.push(await page(browser, `async (path) => {
        const t0 = performance.now();
        const status = await window.__zarnTest.invoke('git_status', { path, shell: 'bash', distro: null });
        if (status.files.length !== ${ROWS}) throw new Error('status has ' + status.files.length + ' files');
        return performance.now() - t0;
      }`, folder));
    }

    const open = [];
    const refresh = [];
    // The panel draws only the rows in view: drawn once the section counts
    // them all and its first rows are in the page.
    const rowsDrawn = (count) => `return document.querySelector('.zarn-git-row') !== null
      && [...document.querySelectorAll('.zarn-git-section')].some((s) => s.textContent.includes('CHANGES (${count})'));`;
    const rowsShown = rowsDrawn(ROWS);
    // Each opening starts from the same status.
    for (let n = 0; n < SAMPLES; n += 1) {
      open.push(await page(browser, TIMED, "document.querySelector('.zarn-git-badge').click();", rowsShown));
      // A refresh shows a change made meanwhile: one more untracked file.
      writeFileSync(join(folder, 'extra.txt'), 'extra\n');
      refresh.push(await page(browser, TIMED,
        "[...document.querySelectorAll('.zarn-git-panel button')].find((b) => b.textContent.includes('Refresh')).click();",
        rowsDrawn(ROWS + 1)));
      rmSync(join(folder, 'extra.txt'));
      await page(browser, `async () => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        while (document.querySelector('.zarn-git-panel')) await new Promise((r) => setTimeout(r, 10));
      }`);
    }

    const row = (what, s) => console.log(`${what.padEnd(58)} p50 ${s.p50.toFixed(1).padStart(7)} ms   min ${s.min.toFixed(1).padStart(7)} ms   max ${s.max.toFixed(1).padStart(7)} ms   (n=${s.n})`);
    console.log(`git manager panel: ${TRACKED} tracked files, ${ROWS} changed (${CHANGED.modified} modified, ${CHANGED.staged} staged, ${CHANGED.untracked} untracked)`);
    row('git status --porcelain=v1 -z alone (reference)', floor);
    row('git_status through the page call', summary(ipc));
    row('panel: badge click to 1,000 counted, rows in view drawn', summary(open));
    row('panel: Refresh to rows drawn again', summary(refresh));
  } finally {
    await app?.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();
