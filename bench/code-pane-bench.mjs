// Figures for the code pane in the real window (started by bench/code-pane,
// which provides the display and the program's path):
//
// - open-to-first-paint: from the click on a file in the explorer until the
//   frame after the editor first shows its lines, for a 5 MiB C file and,
//   as the reference, a 2 KiB one; the file read alone (editor_read_file's
//   round trip) for both; and for the 5 MiB file until the whole file is in
//   the editor (it shows its first lines read-only while the rest is read);
// - typing latency: from a key's keydown until the frame after the editor's
//   lines changed, at the end of the 5 MiB file and in the 2 KiB one.
//
// performance.now() ticks in whole milliseconds in this web engine.

import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchApp } from '../tests/e2e/lib/app.js';
import { inPage, setScriptTimeout, waitForTestBridge } from '../tests/e2e/lib/page.js';
import { dismissWelcome, leaf, showWorkspace } from '../tests/e2e/lib/ui.js';
import { summary } from './lib/figures.mjs';

const quick = process.env.ZARN_BENCH_QUICK === '1';
const MIB = 1024 * 1024;
const settings = { opens: quick ? 2 : 7, keys: quick ? 20 : 150 };

function cSource(bytes) {
  const lines = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const line = `static int f${i}(int a, int b) { /* step ${i} */ return a * ${i % 97} + b - "x"[0]; }`;
    lines.push(line);
    size += line.length + 1;
  }
  return `${lines.join('\n')}\n`;
}

const page = (browser, body, ...args) => inPage(browser, body, ...args).then((answer) => {
  if (answer.thrown) throw new Error(`in the page: ${answer.thrown}`);
  return answer.value;
});

// Opens `path` by a click on its explorer row and resolves with the time to
// the frame after its first lines show; closes its tab again after.
const openOnce = (browser, path) => page(browser, `async (path) => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const row = document.querySelector('.zarn-tree-row[data-path="' + path + '"]');
  const t0 = performance.now();
  row.click();
  for (;;) {
    const editor = document.querySelector('.zarn-code-editor[data-path="' + path + '"] .view-line');
    if (editor && editor.textContent.length > 0) break;
    await frame();
  }
  await frame();
  const ms = performance.now() - t0;
  // Then until the whole file is in the editor (its status line no longer
  // says it is loading).
  for (let i = 0; i < 3000 && document.querySelector('.zarn-code-loading'); i += 1) await new Promise((r) => setTimeout(r, 10));
  const whole = performance.now() - t0;
  const tab = document.querySelector('.zarn-code-tab[data-path="' + path + '"] .zarn-code-tab-close');
  tab.click();
  while (document.querySelector('.zarn-code-tab[data-path="' + path + '"]')) await frame();
  return { ms, whole };
}`, path);

const readOnce = (browser, path) => page(browser, `async (path) => {
  const t0 = performance.now();
  await window.__zarnTest.invoke('editor_read_file', { path });
  return performance.now() - t0;
}`, path);

// Records, per keydown, the time until the frame after the editor's lines change.
const watchKeys = (browser) => page(browser, `async () => {
  const lines = document.querySelector('.zarn-code-editor .view-lines');
  const w = window.__benchKeys = { times: [], pending: null };
  window.addEventListener('keydown', () => { w.pending = performance.now(); }, true);
  new MutationObserver(() => {
    if (w.pending === null) return;
    const t0 = w.pending;
    w.pending = null;
    requestAnimationFrame(() => w.times.push(performance.now() - t0));
  }).observe(lines, { childList: true, subtree: true, characterData: true });
}`);

async function typing(browser, path, count) {
  await browser.$(`.zarn-tree-row[data-path="${path}"]`).click();
  const lines = await browser.$(`.zarn-code-editor[data-path="${path}"] .view-lines`);
  await lines.waitForClickable({ timeout: 60_000 });
  await browser.waitUntil(() => browser.execute(() => document.querySelector('.zarn-code-loading') === null),
    { timeout: 60_000, timeoutMsg: 'the whole file in the editor' });
  await lines.click();
  await browser.keys(['Control', 'End']);
  await watchKeys(browser);
  for (let i = 0; i < count; i += 1) {
    await browser.keys('x');
    await page(browser, `async () => { for (let i = 0; i < 100 && window.__benchKeys.times.length < ${i + 1}; i += 1) await new Promise((r) => setTimeout(r, 10)); }`);
  }
  return page(browser, 'async () => window.__benchKeys.times');
}

const ms = (s) => `p50 ${s.p50.toFixed(0).padStart(5)} ms  p99 ${s.p99.toFixed(0).padStart(5)} ms  (n ${s.n})`;

async function main() {
  const folder = mkdtempSync(join(tmpdir(), 'zarn-code-bench-'));
  const big = join(folder, 'big.c');
  const small = join(folder, 'small.c');
  writeFileSync(big, cSource(5 * MIB));
  writeFileSync(small, cSource(2048));
  const app = await launchApp({ startTimeout: 600_000 });
  try {
    await waitForTestBridge(app.browser);
    await setScriptTimeout(app.browser, 300_000);
    await dismissWelcome(app.browser);
    await showWorkspace(app.browser, { id: 'bench', name: 'bench', blocks: { c: { id: 'c', kind: 'code', title: 'code', rootPath: folder } }, root: leaf('c') });
    await app.browser.$(`.zarn-tree-row[data-path="${big}"]`).waitForExist({ timeout: 120_000 });

    const opens = { big: [], bigWhole: [], small: [], readBig: [], readSmall: [] };
    // The first open also makes the page's first editor; it is reported apart.
    const first = (await openOnce(app.browser, small)).ms;
    for (let i = 0; i < settings.opens; i += 1) {
      opens.small.push((await openOnce(app.browser, small)).ms);
      const bigOpen = await openOnce(app.browser, big);
      opens.big.push(bigOpen.ms);
      opens.bigWhole.push(bigOpen.whole);
      opens.readSmall.push(await readOnce(app.browser, small));
      opens.readBig.push(await readOnce(app.browser, big));
    }
    const keysSmall = await typing(app.browser, small, settings.keys);
    await app.browser.$(`.zarn-code-tab[data-path="${small}"] .zarn-code-tab-close`).click();
    await app.browser.acceptAlert().catch(() => {});
    const keysBig = await typing(app.browser, big, settings.keys);

    console.log('code pane (5 MiB C file next to a 2 KiB one, same run):');
    console.log(`  first open, the page's first editor               ${first.toFixed(0)} ms`);
    const ratio = summary(opens.big).p50 / summary(opens.readBig).p50;
    console.log(`  open to first paint, 5 MiB                         ${ms(summary(opens.big))}   ${ratio.toFixed(2)} x the read alone (goal <= 1.5)`);
    console.log(`  open until the whole 5 MiB takes edits             ${ms(summary(opens.bigWhole))}`);
    console.log(`  open to first paint, 2 KiB (reference)             ${ms(summary(opens.small))}`);
    console.log(`  file read alone, 5 MiB                             ${ms(summary(opens.readBig))}`);
    console.log(`  file read alone, 2 KiB                             ${ms(summary(opens.readSmall))}`);
    console.log(`  key to paint, end of the 5 MiB file                ${ms(summary(keysBig))}`);
    console.log(`  key to paint, 2 KiB file (reference)               ${ms(summary(keysSmall))}`);
  } finally {
    await app.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
