// Sixteen terminal panes flooding at once in the real window, made from a
// fresh home by clicks: each pane prints a megabyte of its own text, all
// of them started together, and each widget is handed every character of it
// once and in order (SHA-256 of what it got against the source).

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { setScriptTimeout, waitForTestBridge } from '../lib/page.js';
import { click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const PANES = 16;
const LINES = 12_000; // about 1 MiB per pane
const ENTER = '\uE007';

const paneIds = (browser) => browser.execute(() =>
  [...document.querySelectorAll('.zarn-pane[data-kind="terminal"][data-block-id]')].map((p) => p.dataset.blockId));
const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);
const atPrompt = (text) => /[$#]\s*$/.test((text ?? '').trimEnd());

// Each pane's text: numbered lines that differ from pane to pane, between
// a first and a last line the test finds it by. Every third line has colour
// escapes and characters of two, three and four bytes, so messages and
// batches also end inside a character or a sequence.
function source(pane) {
  const lines = [`@@first ${pane}@@`];
  const wide = (i) => (i % 3 === 0 ? `\x1b[38;5;${i % 256}mé→😀\x1b[0m` : '');
  for (let i = 0; i < LINES; i += 1) lines.push(`pane ${pane} line ${String(i).padStart(6, '0')} ${'abcdefghijklmnopqrstuvwxyz'.slice(i % 26)}${wide(i)}#${'0123456789'.repeat(3)}`);
  lines.push(`@@last ${pane}@@`);
  return `${lines.join('\n')}\n`;
}

const sha256 = (text) => createHash('sha256').update(text, 'utf8').digest('hex');

// Splits the pane with the header's button and picks a shell in the launcher.
async function splitWithShell(browser, id, direction) {
  const before = await paneIds(browser);
  await click(browser, `.zarn-pane[data-block-id="${id}"] button[title="${direction}"]`);
  await click(browser, '[aria-label="LOCAL"] button', '.zarn-launcher');
  return waitFor('the new terminal pane', async () => (await paneIds(browser)).find((p) => !before.includes(p)), { timeout: 15_000 });
}

describe('sixteen flooding terminal panes', () => {
  let app;

  before(async () => {
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await setScriptTimeout(app.browser, 120_000);
    await dismissWelcome(app.browser);
  });

  after(async () => {
    await app?.close();
  });

  it('hands every pane its whole output in order while all of them flood at once', async () => {
    const { browser, home } = app;
    // `sh ~/f N` waits for the go file, then prints pane N's text.
    writeFileSync(join(home, 'f'), `while [ ! -e '${home}/go' ]; do sleep 0.02; done; cat '${home}/p'"$1".txt\n`);
    const sources = [];
    for (let pane = 0; pane < PANES; pane += 1) {
      sources.push(source(pane));
      writeFileSync(join(home, `p${pane}.txt`), sources[pane]);
    }

    await click(browser, 'button[data-quick="shell"]');
    const first = await waitFor('the first terminal pane', async () => (await paneIds(browser))[0], { timeout: 15_000 });
    const columns = [first];
    columns.push(await splitWithShell(browser, first, 'Split right'));
    columns.splice(1, 0, await splitWithShell(browser, first, 'Split right'));
    columns.push(await splitWithShell(browser, columns[2], 'Split right'));
    const ids = [];
    for (const column of columns) {
      const lower = await splitWithShell(browser, column, 'Split down');
      ids.push(column, await splitWithShell(browser, column, 'Split down'), lower, await splitWithShell(browser, lower, 'Split down'));
    }
    assert.equal(new Set(ids).size, PANES);

    for (const [pane, id] of ids.entries()) {
      await waitFor(`a prompt in pane ${pane}`, async () => atPrompt(await screenText(browser, id)), { timeout: 60_000 });
      await browser.execute((blockId) => window.__zarnTestTerminals.record(blockId), id);
      await click(browser, `.zarn-pane[data-block-id="${id}"] .xterm-screen`);
      await typeKeys(browser, `sh ~/f ${pane}`);
      await browser.keys(ENTER);
    }
    writeFileSync(join(home, 'go'), '');

    const expected = sources.map((text) => sha256(text.replaceAll('\n', '\r\n')));
    for (const [pane, id] of ids.entries()) {
      const got = await waitFor(`all of pane ${pane}'s text`, () => browser.execute(
        (blockId, a, b) => window.__zarnTestTerminals.recordedBetween(blockId, a, b), id, `@@first ${pane}@@`, `@@last ${pane}@@`),
      { timeout: 240_000, interval: 250 }).catch(async (error) => {
        const state = await browser.execute((blockId) => {
          const t = window.__zarnTestTerminals;
          return { output: t.outputLength(blockId), pending: t.pendingLength(blockId), screen: t.text(blockId)?.slice(-400) };
        }, id);
        throw new Error(`${error.message}\n${JSON.stringify(state)}`);
      });
      assert.equal(got.length, sources[pane].length + LINES + 2, `pane ${pane}: characters`);
      assert.equal(sha256(got), expected[pane], `pane ${pane}: SHA-256 of the text against its source`);
    }
  });
});
