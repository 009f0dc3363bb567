// A workspace whose code pane holds unsaved edits is never closed without a
// question, whichever way the user closes it: "Don't Save" in the close
// prompt, the tab's × once the workspace is in the library, "Close other
// tabs" from another tab, and the desktop's "✕ Close workspace". Keeping
// the edits leaves the workspace and its edits as they were; letting them go
// closes it. From a fresh home, by clicks and keys.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { openQuickPane } from '../lib/panes.js';
import { answerQuestion, click, dismissWelcome } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const QUESTION = 'Unsaved changes in notes.txt will be lost. Close anyway?';
const TEXT = 'first line\n';

describe('closing a workspace with unsaved code edits', () => {
  const home = makeHomeFolder();
  const project = join(home, 'project');
  const file = join(project, 'notes.txt');
  let app;
  let dirtyId;

  const tabs = () => app.browser.execute(() => [...document.querySelectorAll('.zarn-tab[data-workspace-id]')]
    .map((t) => t.dataset.workspaceId));
  const tab = (id) => app.browser.$(`.zarn-tab[data-workspace-id="${id}"]`);

  const clickOn = (element) => click(app.browser, element);

  // The question the close raised, answered; with no question this fails.
  const answer = (accept) => answerQuestion(app.browser, accept);

  async function stillThere() {
    assert.ok((await tabs()).includes(dirtyId), 'the workspace with the edits was closed');
    assert.match(await app.browser.$('.zarn-code-status').getText(), /● UNSAVED/);
    assert.equal(readFileSync(file, 'utf8'), TEXT);
  }

  before(async () => {
    mkdirSync(project, { recursive: true });
    writeFileSync(file, TEXT);
    app = await launchApp({ home });
    const { browser } = app;
    await waitForTestBridge(browser);
    await dismissWelcome(browser);
    await openQuickPane(browser, 'code');
    await clickOn(browser.$('.zarn-tree-row[data-path$="/project"]'));
    await clickOn(browser.$('.zarn-tree-row[data-path$="/notes.txt"]'));
    await clickOn(browser.$(`.zarn-code-editor[data-path="${file}"] .view-lines`));
    await browser.keys(['Control', 'End']);
    await browser.keys('edited');
    await waitFor('the file to be marked unsaved', async () => /● UNSAVED/.test(await browser.$('.zarn-code-status').getText()));
    [dirtyId] = await tabs();
    await clickOn(browser.$('.zarn-tab-button[title="New workspace"]'));
    await waitFor('a second tab', async () => (await tabs()).length === 2);
    await clickOn((await tab(dirtyId)).$('.zarn-tab-name'));
  });

  after(async () => {
    await app?.close();
    rmSync(home, { recursive: true, force: true });
  });

  it('"Don\'t Save" in the close prompt asks, and keeping the edits keeps the workspace', async () => {
    const { browser } = app;
    await (await tab(dirtyId)).moveTo();
    await clickOn((await tab(dirtyId)).$('.zarn-tab-close'));
    await clickOn(browser.$('.zarn-close-prompt').$('button=Don\'t Save'));
    assert.equal(await answer(false), QUESTION);
    await stillThere();
  });

  it('the tab\'s × on a workspace saved in the library asks', async () => {
    await clickOn((await tab(dirtyId)).$('.zarn-tab-save'));
    await waitFor('the tab to be saved', async () => !(await (await tab(dirtyId)).$('.zarn-tab-save').isExisting()));
    await (await tab(dirtyId)).moveTo();
    await clickOn((await tab(dirtyId)).$('.zarn-tab-close'));
    assert.equal(await answer(false), QUESTION);
    await stillThere();
  });

  it('"Close other tabs" from the other tab asks', async () => {
    const { browser } = app;
    const other = (await tabs()).find((id) => id !== dirtyId);
    await (await tab(other)).$('.zarn-tab-name').click({ button: 'right' });
    await clickOn(browser.$('.zarn-menu').$('button*=Close other tabs'));
    assert.equal(await answer(false), QUESTION);
    await clickOn((await tab(dirtyId)).$('.zarn-tab-name'));
    await stillThere();
  });

  it('the desktop\'s "✕ Close workspace" asks, and letting the edits go closes the workspace', async () => {
    const { browser } = app;
    await clickOn(browser.$('button.zarn-titlebar-mode*=DESKTOP'));
    const icon = await browser.$(`.zarn-desk-icon[data-workspace-id="${dirtyId}"]`);
    await icon.waitForClickable({ timeout: 15_000 });
    await icon.click({ button: 'right' });
    await clickOn(browser.$('button*=✕ Close workspace'));
    assert.equal(await answer(false), QUESTION);
    assert.ok(await icon.isExisting(), 'the workspace with the edits was closed');
    await icon.click({ button: 'right' });
    await clickOn(browser.$('button*=✕ Close workspace'));
    assert.equal(await answer(true), QUESTION);
    await icon.waitForExist({ timeout: 10_000, reverse: true });
    assert.equal(readFileSync(file, 'utf8'), TEXT);
  });
});
