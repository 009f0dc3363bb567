// The code editor pane in the real window, from a fresh home: the explorer
// starts at the home folder, a folder opens in the tree, a file opens in a
// tab, typing marks it unsaved and Ctrl+S writes exactly the editor's text;
// a binary file opens read-only and Ctrl+S leaves it alone, and so does a
// file that is not UTF-8. A file another program changed asks before a save
// writes over it; a tab without edits follows its file, into not-UTF-8 bytes
// (read-only) and back (editable), and Reload takes such bytes. Monaco's workers
// come from the program itself, so the forwarded log holds no worker or
// loader error.

import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { forwardedLog, openQuickPane } from '../lib/panes.js';
import { dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const BINARY = Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0x00, 0x01, 0x02, 0x00, 0x41, 0x42]);
// "café" in Latin-1: the é is no UTF-8.
const LATIN1 = Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x0a]);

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
    writeFileSync(join(project, 'latin1.txt'), LATIN1);
    writeFileSync(join(project, 'agent.txt'), 'one\n');
    writeFileSync(join(project, 'flip.txt'), 'clean\n');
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

  it('opens a file that is not UTF-8 read-only, and keys and Ctrl+S leave its bytes alone', async () => {
    const { browser } = app;
    const file = join(project, 'latin1.txt');
    await openInTree('latin1.txt');
    await clickIntoEditor(file);
    await waitFor('the status line to say the file is no UTF-8', async () => /NOT UTF-8 · READ-ONLY/.test(await statusText()));
    await (await browser.$('.zarn-toast*=latin1.txt is not UTF-8 text')).waitForExist({ timeout: 10_000 });
    await browser.keys(['Control', 'End']);
    await browser.keys('x');
    await browser.keys(['Control', 's']);
    await (await browser.$('.zarn-toast*=latin1.txt is open read-only')).waitForExist({ timeout: 10_000 });
    assert.deepEqual(readFileSync(file), LATIN1);
  });

  it('asks before a save over a file changed on disk, and a tab without edits follows its file', async () => {
    const { browser } = app;
    const file = join(project, 'agent.txt');
    const text = async () => (await browser.$(`.zarn-code-editor[data-path="${file}"] .view-lines`)).getText();
    const prompt = () => browser.$('.zarn-disk-prompt');
    const choose = async (label) => {
      const button = await (await prompt()).$(`button=${label}`);
      await button.waitForClickable({ timeout: 10_000 });
      await button.click();
      await (await prompt()).waitForExist({ timeout: 10_000, reverse: true });
    };
    await openInTree('agent.txt');
    await clickIntoEditor(file);
    await browser.keys(['Control', 'End']);
    await browser.keys('user');
    await waitFor('the edit to mark the file unsaved', async () => /● UNSAVED/.test(await statusText()));

    // Another program appends a line; the tab has edits, so it keeps them.
    appendFileSync(file, 'agent line\n');
    await browser.keys(['Control', 's']);
    await (await prompt()).waitForExist({ timeout: 15_000 });
    assert.match(await (await prompt()).getText(), /agent\.txt was changed on disk/);
    await choose('Keep editing');
    assert.equal(readFileSync(file, 'utf8'), 'one\nagent line\n', 'keeping on editing writes nothing');
    assert.match(await statusText(), /● UNSAVED/);

    // Reload takes the disk's text over the edits.
    await browser.keys(['Control', 's']);
    await (await prompt()).waitForExist({ timeout: 15_000 });
    await choose('Reload (lose my edits)');
    await waitFor('the tab to show the disk text', async () => /^one\s*agent line\s*$/.test(await text()));
    await waitFor('the reloaded tab to be saved', async () => /✓ SAVED/.test(await statusText()));
    assert.equal(readFileSync(file, 'utf8'), 'one\nagent line\n');

    // Now clean, the tab follows the file, the cursor where it was.
    await browser.keys(['Control', 'Home']);
    appendFileSync(file, 'second agent line\n');
    await waitFor('the clean tab to show the new text', async () => /second agent line/.test(await text()), { timeout: 15_000 });
    assert.match(await statusText(), /Ln 1, Col 1.*✓ SAVED/s);

    // Deleted meanwhile: saving creates it again only on a yes.
    await browser.keys('mine ');
    rmSync(file);
    await browser.keys(['Control', 's']);
    await (await prompt()).waitForExist({ timeout: 15_000 });
    assert.match(await (await prompt()).getText(), /agent\.txt was deleted on disk/);
    await choose('Save again');
    await waitFor('the file to be written again', () => {
      try { return readFileSync(file, 'utf8') === 'mine one\nagent line\nsecond agent line\n'; } catch { return false; }
    }, { timeout: 15_000 });
    await waitFor('the file to be marked saved', async () => /✓ SAVED/.test(await statusText()));
  });

  it('a tab follows its file into and out of not-UTF-8 bytes, and Reload takes them', async () => {
    const { browser } = app;
    const file = join(project, 'flip.txt');
    const text = async () => (await browser.$(`.zarn-code-editor[data-path="${file}"] .view-lines`)).getText();
    const notUtf8 = async () => /NOT UTF-8 · READ-ONLY/.test(await statusText());
    await openInTree('flip.txt');
    await clickIntoEditor(file);
    await waitFor('the clean tab', async () => /✓ SAVED/.test(await statusText()) && !(await notUtf8()));

    writeFileSync(file, LATIN1);
    await waitFor('the clean tab to turn read-only with the notice', notUtf8, { timeout: 15_000 });
    await waitFor('the tab to show the disk text', async () => /^caf\uFFFD\s*$/.test(await text()));
    await (await browser.$('.zarn-toast*=flip.txt is not UTF-8 text')).waitForExist({ timeout: 10_000 });

    writeFileSync(file, 'back\n');
    await waitFor('the tab to be UTF-8 again', async () => /^back\s*$/.test(await text()) && !(await notUtf8()), { timeout: 15_000 });
    await browser.keys(['Control', 'End']);
    await browser.keys('typed');
    await waitFor('the tab to be editable again', async () => /● UNSAVED/.test(await statusText()));

    // With edits it keeps them until the save asks; Reload takes the bytes read-only.
    writeFileSync(file, LATIN1);
    await browser.keys(['Control', 's']);
    const prompt = await browser.$('.zarn-disk-prompt');
    await prompt.waitForExist({ timeout: 15_000 });
    const reload = await prompt.$('button=Reload (lose my edits)');
    await reload.waitForClickable({ timeout: 10_000 });
    await reload.click();
    await waitFor('the reloaded tab to be read-only', notUtf8, { timeout: 15_000 });
    assert.match(await text(), /^caf\uFFFD\s*$/);
    assert.match(await statusText(), /✓ SAVED/);
    assert.deepEqual(readFileSync(file), LATIN1);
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
