// The agent fleet in the real window from a fresh home, by clicks and keys
// only: a shell terminal enlisted as a worker of a task pane is typed the
// queued task once it is quiet, runs it (its marker file appears) and the
// task shows done; enlisted in the fleet, it takes a task dispatched from
// the command center, which draws a tracer to it; the AI console types a question into a stand-in agent
// on PATH that writes down every line it reads. Pictures are kept in
// $ZARN_E2E_ARTIFACTS (default: e2e-artifacts next to the program).

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { activeWorkspace, click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ENTER = '\uE007';

const paneIds = (browser) => browser.execute(() => [...document.querySelectorAll('.zarn-pane[data-block-id]')].map((p) => p.dataset.blockId));
const paneOfKind = (browser, kind) => browser.execute((k) => document.querySelector(`.zarn-pane[data-kind="${k}"]`)?.dataset.blockId ?? null, kind);
const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);
const atPrompt = (text) => /[$#%>]\s*$/.test(text.trimEnd());

async function sessionOf(browser, id, other) {
  return waitFor('the pane session', async () => {
    const ptyId = (await activeWorkspace(browser)).blocks[id]?.ptyId;
    return ptyId && ptyId !== other ? ptyId : null;
  }, { timeout: 20_000 });
}

describe('agent fleet', () => {
  const work = mkdtempSync(join(tmpdir(), 'zarn-e2e-fleet-'));
  const bin = join(work, 'bin');
  const heard = join(work, 'claude.heard');
  let app;

  before(async () => {
    mkdirSync(bin);
    // A stand-in agent: says it started, then writes down each line it reads.
    writeFileSync(join(bin, 'claude'), [
      '#!/bin/sh',
      `printf 'started\\n' > '${heard}'`,
      "printf 'agent ready> '",
      `while IFS= read -r line; do printf '%s\\n' "$line" >> '${heard}'; printf 'ok\\nagent ready> '; done`,
      '',
    ].join('\n'), { mode: 0o755 });
    app = await launchApp({ path: [bin] });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
  });

  after(async () => {
    await app?.close();
    rmSync(work, { recursive: true, force: true });
  });

  it('an enlisted shell takes a queued task once it is quiet, runs it and the task shows done', async () => {
    const { browser } = app;
    const marker = join(work, 'queued-task-ran');

    await click(browser, 'button[data-quick="shell"]');
    const terminal = await waitFor('the terminal pane', () => paneOfKind(browser, 'terminal'), { timeout: 15_000 });
    await sessionOf(browser, terminal);
    await waitFor('a prompt', async () => atPrompt((await screenText(browser, terminal)) ?? ''), { timeout: 20_000 });

    // A task pane beside it, from the header's launcher.
    await click(browser, `.zarn-pane[data-block-id="${terminal}"] button[title="Split right"]`);
    await click(browser, 'button*=⛓ Task queue', '.zarn-launcher');
    const tasks = await waitFor('the task pane', () => paneOfKind(browser, 'tasks'), { timeout: 15_000 });
    const queue = `.zarn-pane[data-block-id="${tasks}"]`;
    assert.match(await browser.$(`${queue} .zarn-tasks-workers`).getText(), /no workers/);

    // Enlist the terminal from its pane menu.
    await click(browser, `.zarn-pane[data-block-id="${terminal}"] button[title="More… (bookmark, swap, enlist, color, magnify)"]`);
    await click(browser, 'button*=⛓ Enlist as task worker');
    await click(browser, 'button*=tasks #1', '.zarn-enlist-popup');
    await browser.$(`${queue} .zarn-worker-chip[data-worker-id="${terminal}"]`).waitForExist({ timeout: 10_000 });

    await click(browser, `${queue} textarea.zarn-task-input`);
    await typeKeys(browser, `touch ${marker}`);
    await browser.keys(ENTER);
    const row = `${queue} .zarn-task`;
    // Queued, or already typed when the shell has been quiet long enough.
    assert.match(await browser.$(row).getAttribute('data-status'), /^(queued|running)$/);
    await savePicture(app, 'fleet-queued.png');

    await waitFor('the marker file of the task', () => existsSync(marker), { timeout: 30_000 });
    await waitFor('the task to show done', async () => (await browser.$(row).getAttribute('data-status')) === 'done', { timeout: 30_000 });
    assert.match(await browser.$(`${queue} .zarn-tasks-counts`).getText(), /0 queued · 0 running · 1 done/);
    assert.match(await screenText(browser, terminal), new RegExp(`touch ${marker}`));
    await savePicture(app, 'fleet-done.png');
  });

  it('a fleet task dispatched while the command center is open draws a tracer to its member', async () => {
    const { browser } = app;
    const marker = join(work, 'fleet-task-ran');
    const terminal = await paneOfKind(browser, 'terminal');
    await click(browser, `.zarn-pane[data-block-id="${terminal}"] button[title="More… (bookmark, swap, enlist, color, magnify)"]`);
    // Already a worker of the task pane: the entry manages its queues.
    await click(browser, 'button*=⛓ Enlisted');
    await click(browser, 'button*=◇ Fleet', '.zarn-enlist-popup');

    await click(browser, '.zarn-palette-button');
    await browser.$('input[placeholder="Search commands & panes…"]').waitForDisplayed({ timeout: 10_000 });
    await typeKeys(browser, 'war table');
    await browser.keys(ENTER);
    await browser.$('.zarn-cc').waitForDisplayed({ timeout: 10_000 });
    // A tracer lives 760 ms, shorter than a loaded machine may take between two looks.
    await browser.execute(() => {
      window.__seenTracers = [];
      new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach((node) => {
        if (node instanceof Element && node.matches('.zarn-cc-tracer')) window.__seenTracers.push(node.getAttribute('style'));
      }))).observe(document.querySelector('.zarn-cc'), { childList: true, subtree: true });
    });
    await click(browser, '.zarn-cc-tower textarea.zarn-task-input');
    await typeKeys(browser, `touch ${marker}`);
    await browser.keys(ENTER);
    await waitFor('the marker file of the fleet task', () => existsSync(marker), { timeout: 30_000 });
    const tracers = await waitFor('a tracer', async () => {
      const seen = await browser.execute(() => window.__seenTracers);
      return seen.length > 0 ? seen : null;
    }, { timeout: 10_000 });
    assert.equal(tracers.length, 1, JSON.stringify(tracers));
    assert.match(tracers[0], /--tracer-dx: -?\d/);
    // The focus is still in the composer, where Escape stays.
    await click(browser, '.zarn-cc-exit');
    await browser.$('.zarn-cc').waitForExist({ timeout: 10_000, reverse: true });
  });

  it('the console drives a picked agent and types the question into it', async () => {
    const { browser } = app;
    const before = new Set(await paneIds(browser));
    await click(browser, `.zarn-pane[data-kind="terminal"] button[title="Split right"]`);
    await click(browser, 'button*=AI console', '.zarn-launcher');
    const id = await waitFor('the console pane', async () => (await paneIds(browser)).find((p) => !before.has(p)) ?? null, { timeout: 15_000 });
    const pane = `.zarn-pane[data-block-id="${id}"]`;
    const shell = await sessionOf(browser, id);
    assert.equal(await browser.$(`${pane} .zarn-console-agent`).getText(), 'SHELL ▾');

    await click(browser, `${pane} .zarn-console-agent`);
    const menu = await browser.$('.zarn-harness-menu');
    assert.match(await menu.getText(), /HARNESS[\s\S]*Claude Code[\s\S]*● READY[\s\S]*Plain shell/);
    await click(browser, 'button*=Claude Code', '.zarn-harness-menu');
    await sessionOf(browser, id, shell);
    await waitFor('the stand-in agent to start', () => existsSync(heard), { timeout: 20_000 });
    assert.equal(await browser.$(`${pane} .zarn-console-agent`).getText(), 'CLAUDE CODE ▾');

    await click(browser, `${pane} textarea.zarn-console-input`);
    await typeKeys(browser, 'what does it do?');
    await browser.keys(ENTER);
    const lines = await waitFor('the agent to hear the question', () => {
      const got = readFileSync(heard, 'utf8').split('\n').filter(Boolean);
      return got.length >= 2 ? got : null;
    }, { timeout: 20_000 });
    assert.deepEqual(lines, ['started', 'what does it do?']);
    assert.equal(await browser.$(`${pane} textarea.zarn-console-input`).getValue(), '');
    await savePicture(app, 'console-asked.png');
  });
});
