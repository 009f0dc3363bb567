// The code editor pane in the real window, from a fresh home: the explorer
// starts at the home folder, a folder opens in the tree, a file opens in a
// tab, typing marks it unsaved and Ctrl+S writes exactly the editor's text;
// a binary file opens read-only and Ctrl+S leaves it alone. Monaco's
// workers come from the program itself, so the forwarded log holds no
// worker or loader error.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { forwardedLog, openQuickPane } from '../lib/panes.js';
import { dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const BINARY = Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0x00, 0x01, 0x02, 0x00, 0x41, 0x42]);

describe('code editor pane', () => {
  const home = makeHomeFolder();
  const project = join(home, 'project');
  let app;

  const statusText = () => app.browser.$('.zarn-code-status').getText();
  const treeRow = (name) => app.browser.$(`.zarn-tree-row[data-path$="/${name}"]`);

  async function openInTree(name) {
    const row = await treeRow(name);
    await row.waitForClickable({ timeout: 15_000 });
    await row.click();
  }

  // Focus the editor of the file the way a user does: a click in its text.
  async function clickIntoEditor(path) {
    const lines = await app.browser.$(`.zarn-code-editor[data-path="${path}"] .view-lines`);
    await lines.waitForClickable({ timeout: 30_000 });
    await lines.click();
  }

  before(async () => {
    mkdirSync(join(project, 'src'), { recursive: true });
    writeFileSync(join(project, 'notes.txt'), 'first line\nsecond line\n');
    writeFileSync(join(project, 'src', 'main.rs'), 'fn main() {}\n');
    writeFileSync(join(project, 'image.bin'), BINARY);
    app = await launchApp({ home });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await openQuickPane(app.browser, 'code');
  });

  after(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('edits a file and Ctrl+S writes exactly the new text', async () => {
    const { browser } = app;
    const title = await browser.$('.zarn-explorer-title');
    await waitFor('the explorer to show the home folder', async () => (await title.getAttribute('title')) === home, { timeout: 30_000 });
    await openInTree('project');
    await openInTree('notes.txt');
    const file = join(project, 'notes.txt');
    await clickIntoEditor(file);
    await waitFor('the status line of the file', async () => /✓ SAVED/.test(await statusText()));
    assert.match(await statusText(), /PLAINTEXT.*UTF-8.*Spaces: 2/s);

    await browser.keys(['Control', 'End']);
    await browser.keys('third line');
    await waitFor('the file to be marked unsaved', async () => /● UNSAVED/.test(await statusText()));
    assert.equal(readFileSync(file, 'utf8'), 'first line\nsecond line\n', 'nothing is written before the save');

    await browser.keys(['Control', 's']);
    await waitFor('the save to reach the disk', () => readFileSync(file, 'utf8') === 'first line\nsecond line\nthird line', { timeout: 15_000 });
    await waitFor('the file to be marked saved', async () => /✓ SAVED/.test(await statusText()));
    assert.match(await statusText(), /Ln 3, Col 11/);

    // Undoing back past the saved text marks it unsaved again; redoing clears it.
    await browser.keys(['Control', 'z']);
    await waitFor('the undo to mark the file unsaved', async () => /● UNSAVED/.test(await statusText()));
    await browser.keys(['Control', 'Shift', 'z']);
    await waitFor('the redo to return to the saved text', async () => /✓ SAVED/.test(await statusText()));
  });

  it('opens a binary file read-only, and Ctrl+S there leaves the file alone', async () => {
    const { browser } = app;
    const file = join(project, 'image.bin');
    await openInTree('image.bin');
    await clickIntoEditor(file);
    const text = await browser.$(`.zarn-code-editor[data-path="${file}"] .view-lines`);
    await waitFor('the binary notice', async () => /Binary file — not shown\./.test(await text.getText()));
    await browser.keys('typed');
    await browser.keys(['Control', 's']);
    const toast = await browser.$('.zarn-toast*=read-only');
    await toast.waitForExist({ timeout: 10_000 });
    assert.deepEqual(readFileSync(file), BINARY);
    assert.match(await text.getText(), /^\/\/ Binary file — not shown\.$/);
  });

  it('runs Monaco with its own workers: no worker or loader error is logged', async () => {
    const { browser } = app;
    // A script file starts the script worker, whose answers mark errors.
    writeFileSync(join(project, 'broken.ts'), 'const x: number = "text";\n');
    await browser.$('.zarn-explorer-tools button[title="Refresh"]').click();
    await openInTree('broken.ts');
    await waitFor('the script worker to mark the type error', () => browser.execute(
      () => document.querySelector('.zarn-code-editor .squiggly-error') !== null), { timeout: 60_000 });
    const problems = forwardedLog(home).split('\n').filter((line) => /worker|loader|monaco/i.test(line));
    assert.deepEqual(problems, []);
  });
});
