// A terminal pane's output as bytes in the real window, from a fresh home by
// clicks and keys: a file of characters of two, three and four bytes at
// every offset reaches the widget byte for byte and shows whole; a flood
// survives two page reloads in its middle (the pane detached and attached
// again each time), ending with its last line once and the same session;
// and the end of a session is told only after its last byte has arrived.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { setScriptTimeout, waitForTestBridge } from '../lib/page.js';
import { atPrompt, screenText, waitForCleanPrompt } from '../lib/terminals.js';
import { activeWorkspace, click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ENTER = '\uE007';
const paneId = (browser) => browser.execute(() =>
  document.querySelector('.zarn-pane[data-kind="terminal"][data-block-id]')?.dataset.blockId ?? null);
const sha256 = (text) => createHash('sha256').update(text, 'utf8').digest('hex');

async function typeLine(browser, id, line) {
  await click(browser, `.zarn-pane[data-block-id="${id}"] .xterm-screen`);
  await typeKeys(browser, line);
  await browser.keys(ENTER);
}

async function reload(browser) {
  await browser.execute(() => { window.__oldPage = true; location.reload(); });
  await waitFor('the reloaded page', () => browser.execute(
    () => window.__oldPage === undefined && window.__zarnTestTerminals !== undefined).catch(() => false), { timeout: 30_000 });
  await waitForTestBridge(browser);
}

describe('terminal output as bytes', () => {
  let app;
  let id;

  before(async () => {
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await setScriptTimeout(app.browser, 60_000);
    await dismissWelcome(app.browser);
    await click(app.browser, 'button[data-quick="shell"]');
    id = await waitFor('the terminal pane', () => paneId(app.browser), { timeout: 15_000 });
    await waitForCleanPrompt(app.browser, id);
  });

  after(async () => {
    await app?.close();
  });

  it('hands the widget every byte in order, with characters cut at every offset shown whole', async () => {
    // Each line puts its characters one byte further along, so the page's
    // pieces of the stream end inside them at every offset somewhere.
    const lines = ['@@first@@'];
    for (let i = 0; i < 6000; i += 1) lines.push(`${'x'.repeat(i % 7)}é→😀 ${i}`);
    lines.push('@@last@@');
    const source = `${lines.join('\n')}\n`;
    writeFileSync(join(app.home, 'chars.txt'), source);
    await app.browser.execute((blockId) => window.__zarnTestTerminals.record(blockId), id);
    await typeLine(app.browser, id, 'cat ~/chars.txt');
    const got = await waitFor('all of the text', () => app.browser.execute(
      (blockId) => window.__zarnTestTerminals.recordedBetween(blockId, '@@first@@', '@@last@@'), id), { timeout: 60_000 });
    assert.equal(sha256(got), sha256(source.replaceAll('\n', '\r\n')));
    const screen = await waitFor('the prompt after it', async () => {
      const text = await screenText(app.browser, id);
      return atPrompt(text) && text.includes('@@last@@') && text;
    });
    assert.ok(!screen.includes('\uFFFD'), 'no character shows as a replacement');
    assert.ok(screen.includes('xxxxxxé→😀 5998'), screen.slice(-400));
  });

  it('keeps a flood whole through two reloads in its middle, on the same session', async () => {
    const { ptyId } = (await activeWorkspace(app.browser)).blocks[id];
    const count = 1_500_000;
    await typeLine(app.browser, id, `seq -f 'line %.0f' ${count}; echo flood-$((40+2))`);
    for (let i = 0; i < 2; i += 1) {
      await waitFor('the flood to be on its way', async () => /line \d+/.test((await screenText(app.browser, id)) ?? ''));
      await reload(app.browser);
    }
    const text = await waitFor('the end of the flood after the reloads', async () => {
      const shown = await screenText(app.browser, id);
      return shown?.includes('flood-42') && atPrompt(shown) && shown;
    }, { timeout: 120_000 });
    assert.equal((await activeWorkspace(app.browser)).blocks[id].ptyId, ptyId);
    assert.equal(text.split('\n').filter((line) => line === 'flood-42').length, 1, text.slice(-400));
    const numbers = text.split('\n').filter((line) => /^line \d+$/.test(line)).map((line) => Number(line.slice(5)));
    assert.equal(numbers.at(-1), count);
    assert.deepEqual(numbers.filter((n, i) => i > 0 && n !== numbers[i - 1] + 1), [], 'the lines shown run on without a gap');
  });

  it('tells the session\'s end only after its last byte has reached the pane', async () => {
    const { ptyId } = (await activeWorkspace(app.browser)).blocks[id];
    await app.browser.execute((blockId, pty) => {
      window.__zarnEndSeen = null;
      void window.__zarnTest.listen(`pty:${pty}:exit`, () => {
        window.__zarnEndSeen = { arrived: window.__zarnTestTerminals.outputLength(blockId) };
      });
    }, id, ptyId);
    await typeLine(app.browser, id, `head -c 3000000 /dev/zero | tr '\\0' z; printf '\\nbye-%s\\n' $((6*7)); exit`);
    const seen = await waitFor('the end of the session', () => app.browser.execute(() => window.__zarnEndSeen), { timeout: 60_000 });
    await waitFor('the last lines on the screen', async () => /bye-42\nexit\s*$/.test((await screenText(app.browser, id)) ?? ''), { timeout: 60_000 });
    const arrived = await app.browser.execute((blockId) => window.__zarnTestTerminals.outputLength(blockId), id);
    assert.equal(arrived, seen.arrived, 'no output arrived after the end was told');
  });
});
