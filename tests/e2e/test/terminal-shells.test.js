// A zsh or a fish user's terminal learns its folder as a bash user's does:
// from a fresh home whose SHELL names the shell, the start screen's "▸ zsh"
// (or "▸ fish") opens it, the pane's header shows the folder the shell
// reports, and after a `cd` into a git repository the branch badge appears.
// A shell that is not installed here is skipped.

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ENTER = '\uE007';

const programOf = (shell) => spawnSync('sh', ['-c', `command -v ${shell}`], { encoding: 'utf8' }).stdout.trim();

const badgeText = (browser) => browser.execute(() => document.querySelector('.zarn-git-badge:not(.is-build)')?.textContent ?? null);
const folderText = (browser) => browser.execute(() => document.querySelector('.zarn-pane-location.is-folder')?.textContent ?? null);

for (const shell of ['zsh', 'fish']) {
  const program = programOf(shell);
  describe(`a ${shell} terminal`, { skip: program === '' && `${shell} is not installed` }, () => {
    let app;
    let root;
    let repo;

    before(async () => {
      root = mkdtempSync(join(tmpdir(), `zarn-${shell}-`));
      repo = join(root, 'repo');
      execFileSync('git', ['init', '-q', '-b', 'trunk', repo]);
      writeFileSync(join(repo, 'a.txt'), 'a\n');
      execFileSync('git', ['-C', repo, 'add', 'a.txt']);
      execFileSync('git', ['-C', repo, '-c', 'user.email=dev@example.invalid', '-c', 'user.name=Dev', 'commit', '-q', '-m', 'first']);
      app = await launchApp({ env: { SHELL: program } });
      await waitForTestBridge(app.browser);
      await dismissWelcome(app.browser);
    });

    after(async () => {
      await app?.close();
      if (root) rmSync(root, { recursive: true, force: true });
    });

    it('reports its folder, and a cd into a repository shows the branch badge', async () => {
      const quick = await app.browser.$('button[data-quick="shell"]');
      assert.equal(await quick.getText(), `▸ ${shell}`);
      await click(app.browser, quick);
      await waitFor('the shell to report its folder', async () => (await folderText(app.browser)) !== null, { timeout: 30_000 });
      await click(app.browser, '.zarn-pane[data-kind="terminal"] .xterm-screen');
      await typeKeys(app.browser, `cd '${repo}'${ENTER}`);
      await waitFor('the branch badge', async () => (await badgeText(app.browser)) === '⎇trunk', { timeout: 30_000 });
      assert.match(await folderText(app.browser), /repo/);
    });
  });
}
