// A terminal pane in the real window on a real shell: keys typed into it
// reach the shell and the output comes back into the widget; pasted text is
// written once and held by bash until Enter; a megabyte of output arrives whole and in order; `cd` moves
// the pane's folder through the shell's OSC 7 report; and a reloaded page
// joins the same session again with its scrollback, showing nothing twice.

import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { atPrompt, waitForCleanPrompt } from '../lib/terminals.js';
import { activeWorkspace, dismissWelcome, leaf, showWorkspace, terminal, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ID = 't1';
const ENTER = '\uE007';

const screenText = (browser) => browser.execute((id) => window.__zarnTestTerminals?.text(id) ?? null, ID);
const outputLength = (browser) => browser.execute((id) => window.__zarnTestTerminals?.outputLength(id) ?? null, ID);
const blockOf = async (browser) => (await activeWorkspace(browser)).blocks[ID];
const count = (text, part) => text.split(part).length - 1;

async function waitForText(browser, what, test, timeout = 15_000) {
  let last = null;
  await waitFor(what, async () => {
    last = await screenText(browser);
    return last !== null && test(last);
  }, { timeout }).catch((error) => {
    throw new Error(`${error.message}\nthe terminal shows:\n${last}`);
  });
  return last;
}

// One key at a time: the driver presses all keys of one call before it
// lets any go, so a key that comes twice in a call would be typed once.
async function typeLine(browser, line) {
  await browser.$(`.zarn-pane[data-block-id="${ID}"] .xterm-screen`).click();
  for (const key of [...line, ENTER]) await browser.keys(key);
}

describe('terminal pane', () => {
  let app;
  let folder;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'zarn-term-'));
    mkdirSync(join(folder, 'my dir'));
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await showWorkspace(app.browser, {
      id: 'w1', name: 'terminals', root: leaf(ID), blocks: { [ID]: terminal(ID, { cwd: folder }) },
    });
    await waitFor('the session to start', async () => (await blockOf(app.browser))?.ptyId, { timeout: 15_000 });
    await waitForCleanPrompt(app.browser, ID);
  });

  after(async () => {
    await app?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('takes typed keys to the shell and shows its answer', async () => {
    await typeLine(app.browser, 'echo "sum=$((6*7))"');
    const text = await waitForText(app.browser, 'the answer', (t) => t.includes('sum=42') && atPrompt(t));
    assert.equal(count(text, 'sum=42'), 1, text);
    assert.equal(await app.browser.$(`.zarn-pane[data-block-id="${ID}"] .zarn-terminal-phase`).isExisting(), false);
  });

  it('writes pasted text once, with Windows line ends as line feeds, and bash runs it on Enter', async () => {
    const pasted = 'echo "paste-$((1+1))"\r\necho "paste-$((2+2))"\r\n';
    await app.browser.execute((id, text) => {
      const input = document.querySelector(`.zarn-pane[data-block-id="${id}"] .xterm-helper-textarea`);
      const data = new DataTransfer();
      data.setData('text/plain', text);
      input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    }, ID, pasted);
    // Bash asked for bracketed paste, so it holds the lines until Enter.
    await waitForText(app.browser, 'the pasted lines at the prompt', (t) => t.includes('echo "paste-$((2+2))"'));
    await typeLine(app.browser, '');
    const text = await waitForText(app.browser, 'both pasted lines to run',
      (t) => t.includes('paste-2\n') && t.includes('paste-4\n') && atPrompt(t));
    assert.deepEqual([count(text, 'paste-2\n'), count(text, 'paste-4\n')], [1, 1], text);
  });

  it('follows the shell into another folder', async () => {
    const target = join(folder, 'my dir');
    await typeLine(app.browser, `cd '${target}'`);
    await waitFor('the pane to take the new folder', async () => (await blockOf(app.browser)).cwd === target);
  });

  it('joins the same session after a reload, with its scrollback once', async () => {
    const marker = 'reload-marker-';
    await typeLine(app.browser, `echo ${marker}$((40+2))`);
    await waitForText(app.browser, 'the marker', (t) => t.includes(`${marker}42`) && atPrompt(t));
    const { ptyId } = await blockOf(app.browser);

    await app.browser.execute(() => { window.__oldPage = true; location.reload(); });
    await waitFor('the reloaded page', () => app.browser.execute(
      () => window.__oldPage === undefined && window.__zarnTestStores !== undefined).catch(() => false), { timeout: 30_000 });
    await waitForTestBridge(app.browser);

    const text = await waitForText(app.browser, 'the replayed scrollback', (t) => t.includes(`${marker}42`) && atPrompt(t));
    assert.equal((await blockOf(app.browser)).ptyId, ptyId);
    assert.equal(count(text, `${marker}42`), 1, text);
    assert.equal(count(text, `echo ${marker}`), 1, text);
    // Still the same live shell, in the folder it moved to.
    await typeLine(app.browser, 'echo "at=$(basename "$PWD")"');
    await waitForText(app.browser, 'the shell to answer', (t) => t.includes('at=my dir'));
  });

  // While idle the pane's input field holds a selected placeholder instead
  // of a caret (a caret keeps the engine drawing frames); keys and the input
  // method's compositions that start from there must type exactly what was
  // typed. GTK's own input method composes "é" from Ctrl+Shift+U, e9, space.
  it('types keys and input-method compositions that start while its input field rests', async () => {
    const resting = () => waitFor('the input field to rest with a selection instead of a caret', () => app.browser.execute((id) => {
      const field = document.querySelector(`.zarn-pane[data-block-id="${id}"] .xterm-helper-textarea`);
      return document.activeElement === field && field.selectionEnd > field.selectionStart;
    }, ID));
    await app.browser.$(`.zarn-pane[data-block-id="${ID}"] .xterm-screen`).click();
    await resting();
    for (const key of 'echo rest-') await app.browser.keys(key);
    await resting();
    await app.browser.keys(['Control', 'Shift', 'u']);
    for (const key of ['e', '9', ' ']) await app.browser.keys(key);
    await resting();
    for (const key of ['x', ENTER]) await app.browser.keys(key);
    const text = await waitForText(app.browser, 'the composed word', (t) => t.includes('rest-') && atPrompt(t));
    assert.deepEqual(text.split('\n').filter((l) => l.startsWith('rest-')), ['rest-éx'], text);
  });

  // Last: a megabyte of scrollback makes every later keystroke slow to draw.
  it('shows a megabyte of printf output complete and in order', async () => {
    const lines = 131_072; // eight characters each: 1 MiB
    const before = await outputLength(app.browser);
    await typeLine(app.browser, `printf '%07d\\n' $(seq ${lines})`);
    const last = String(lines).padStart(7, '0');
    const text = await waitForText(app.browser, 'the last line',
      (t) => t.includes(`${last}\n`) && atPrompt(t), 120_000);
    const received = (await outputLength(app.browser)) - before;
    // Each line ends in "\r\n" on a terminal; the echoed command line and
    // the next prompt come on top.
    assert.ok(received >= lines * 9 && received < lines * 9 + 400, `received ${received} characters`);
    const numbers = text.split('\n').filter((l) => /^\d{7}$/.test(l)).map(Number);
    assert.ok(numbers.length > 4000, `only ${numbers.length} lines kept`);
    assert.equal(numbers.at(-1), lines);
    const gaps = numbers.filter((n, i) => i > 0 && n !== numbers[i - 1] + 1);
    assert.deepEqual(gaps, []);
  });
});
