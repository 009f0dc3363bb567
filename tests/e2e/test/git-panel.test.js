// The git manager panel and the terminal header's git badges in the real
// window, from a fresh home and by clicks and keys only, against real
// repositories in a temporary folder: a clone of a bare repository with a
// staged, an unstaged and an untracked file, a rename and an untracked
// folder. The panel lists them; a diff shows the changed lines; a commit of
// some rows leaves the others as they were; an untracked folder is
// discarded; push and pull go through the bare repository; the branch badge
// follows branches made in the pane and by the panel, and a detached head;
// the build badge types the line for the shell that really runs; a staged
// row's discard brings it back to the last commit; a commit reads the index
// when pressed; the badges clear once the shell leaves the repository.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { savePicture } from '../lib/pictures.js';
import { click, dismissWelcome, typeKeys } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const CONTROL = '\uE009';

const git = (cwd, ...args) => execFileSync('git', ['-C', cwd, ...args], { encoding: 'utf8' });
const porcelain = (repo) => git(repo, 'status', '--porcelain=v1').split('\n').filter(Boolean).sort();

function identity(repo) {
  git(repo, 'config', 'user.email', 'dev@example.invalid');
  git(repo, 'config', 'user.name', 'Dev');
}

// A bare "remote", a clone of it with one pushed commit, and the clone's
// work in progress.
function makeRepositories(root) {
  const remote = join(root, 'remote.git');
  const repo = join(root, 'repo');
  execFileSync('git', ['init', '-q', '--bare', '-b', 'main', remote]);
  execFileSync('git', ['clone', '-q', remote, repo], { stdio: 'ignore' });
  identity(repo);
  for (const [name, text] of Object.entries({
    'a.txt': 'a\n', 'b.txt': 'b\nsame\n', 'old.txt': 'old\n', 'CMakeLists.txt': 'project(x)\n',
  })) writeFileSync(join(repo, name), text);
  git(repo, 'add', '-A');
  git(repo, 'commit', '-q', '-m', 'first');
  git(repo, 'push', '-q', '-u', 'origin', 'main');
  writeFileSync(join(repo, 'a.txt'), 'a staged\n');
  git(repo, 'add', 'a.txt');
  writeFileSync(join(repo, 'b.txt'), 'b changed\nsame\n');
  git(repo, 'mv', 'old.txt', 'renamed.txt');
  writeFileSync(join(repo, 'new.txt'), 'new\n');
  mkdirSync(join(repo, 'newdir'));
  writeFileSync(join(repo, 'newdir', 'x.txt'), 'x\n');
  return { remote, repo };
}

const screenText = (browser, id) => browser.execute((blockId) => window.__zarnTestTerminals?.text(blockId) ?? null, id);
const atPrompt = (text) => /[$#%>]\s*$/.test(text.trimEnd());

// The change rows as "glyph path label".
const rows = (browser) => browser.execute(() => [...document.querySelectorAll('.zarn-git-row')].map((row) =>
  [row.querySelector('.zarn-git-glyph').textContent, row.querySelector('.zarn-git-path').textContent,
    row.querySelector('.zarn-git-label').textContent, row.querySelector('input').checked ? 'ticked' : '-'].join(' ')));

const texts = (browser, selector) => browser.execute((sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent), selector);

const exists = (browser, selector) => browser.execute((sel) => document.querySelector(sel) !== null, selector);

const rowSelector = (path) => `.zarn-git-row-group[data-path="${path}"]`;

// Toasts last 1.6 s, shorter than a slow machine may take between two
// looks, so the page keeps a list of every toast it showed.
async function recordToasts(browser) {
  await browser.execute(() => {
    window.__seenToasts = [];
    const note = (node) => {
      if (node instanceof Element && node.matches('.zarn-toast')) window.__seenToasts.push(node.textContent.replace(/^[✓⚠] /, ''));
    };
    new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach(note)))
      .observe(document.body, { childList: true, subtree: true });
  });
}

async function waitForToast(browser, test, what) {
  let seen = [];
  return waitFor(what, async () => {
    seen = await browser.execute(() => window.__seenToasts.splice(0));
    return seen.find(test) ?? null;
  }, { timeout: 20_000 }).catch((e) => { throw new Error(`${e.message}; toasts: ${JSON.stringify(seen)}`); });
}

const badgeText = (browser) => browser.execute(() => document.querySelector('.zarn-git-badge:not(.is-build)')?.textContent ?? null);

describe('git manager panel', () => {
  let app;
  let root;
  let remote;
  let repo;
  let paneId;

  async function typeInPane(line) {
    await click(app.browser, `.zarn-pane[data-block-id="${paneId}"] .xterm-screen`);
    await typeKeys(app.browser, `${line}${ENTER}`);
  }

  async function openPanel() {
    await click(app.browser, '.zarn-git-badge:not(.is-build)');
    await app.browser.$('.zarn-git-panel').waitForDisplayed({ timeout: 10_000 });
  }

  async function closePanel() {
    await app.browser.keys(ESCAPE);
    await app.browser.$('.zarn-git-panel').waitForExist({ timeout: 10_000, reverse: true });
  }

  before(async () => {
    root = mkdtempSync(join(tmpdir(), 'zarn-git-panel-'));
    ({ remote, repo } = makeRepositories(root));
    app = await launchApp();
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
    await recordToasts(app.browser);
    await click(app.browser, 'button[data-quick="shell"]');
    paneId = await waitFor('the terminal pane', () => app.browser.execute(() =>
      document.querySelector('.zarn-pane[data-block-id]')?.dataset.blockId ?? null), { timeout: 15_000 });
    // The header shows the shell's folder once the pane's start-up snippet ran.
    await waitFor('the shell to report its folder', () => exists(app.browser, '.zarn-pane-location.is-folder'), { timeout: 20_000 });
    await waitFor('a prompt', async () => atPrompt((await screenText(app.browser, paneId)) ?? ''), { timeout: 20_000 });
    await typeInPane(`cd '${repo}'`);
    await waitFor('the branch badge', async () => (await badgeText(app.browser)) === '⎇main', { timeout: 20_000 });
  });

  after(async () => {
    await app?.close();
    if (root) rmSync(root, { recursive: true, force: true });
  });

  it('lists the changed files with their glyphs and labels, staged ones ticked', async () => {
    const title = await app.browser.$('.zarn-git-badge:not(.is-build)').getAttribute('title');
    assert.equal(title, 'git: main — open Git Manager');
    await openPanel();
    const shown = await waitFor('the rows', async () => {
      const list = await rows(app.browser);
      return list.length === 5 ? list : null;
    });
    assert.deepEqual([...shown].sort(), [
      'M a.txt staged ticked', 'M b.txt unstaged -', 'R renamed.txt staged ticked', 'U new.txt unstaged -', 'U newdir/ unstaged -',
    ]);
    assert.deepEqual(await texts(app.browser, '.zarn-git-commit .zarn-git-subject'), ['first']);
    assert.match(await app.browser.$('.zarn-git-branch-button').getText(), /^main ▾$/);
  });

  it('shows a diff with the changed lines', async () => {
    await click(app.browser, `${rowSelector('b.txt')} .zarn-git-path`);
    const lines = await waitFor('the diff', async () => {
      const list = await app.browser.execute((sel) =>
        [...document.querySelectorAll(`${sel} .zarn-git-diff div`)].map((d) => `${d.className} ${d.textContent}`), rowSelector('b.txt'));
      return list.some((l) => l.startsWith('is-added')) ? list : null;
    });
    assert.ok(lines.includes('is-removed -b'), lines.join('\n'));
    assert.ok(lines.includes('is-added +b changed'), lines.join('\n'));
    assert.ok(lines.includes('is-context  same'), lines.join('\n'));
    await savePicture(app, 'git-panel.png');
    await click(app.browser, `${rowSelector('new.txt')} .zarn-git-path`);
    await waitFor('the untracked note', async () => (await app.browser.$(`${rowSelector('new.txt')} .zarn-git-diff`).getText()) === '(untracked — no diff)');
    assert.equal(await app.browser.$(`${rowSelector('b.txt')} .zarn-git-diff`).isExisting(), false);
  });

  it('commits only the ticked rows and leaves the others as they were', async () => {
    const before = porcelain(repo);
    await click(app.browser, `${rowSelector('renamed.txt')} input`);
    await click(app.browser, `${rowSelector('b.txt')} input`);
    // Nothing typed yet: the commit is refused with its reason.
    await click(app.browser, '.zarn-git-commit-button');
    await waitForToast(app.browser, (t) => t === 'Enter a commit message first.', 'the missing message');
    await click(app.browser, '.zarn-git-message');
    await typeKeys(app.browser, 'pick two');
    await app.browser.keys([CONTROL, ENTER]);
    await waitForToast(app.browser, (t) => t === 'Committed', 'the commit');
    assert.deepEqual(git(repo, 'show', '--name-status', '--format=%s', 'HEAD').trim().split('\n').filter(Boolean),
      ['pick two', 'M\ta.txt', 'M\tb.txt']);
    assert.deepEqual(porcelain(repo), before.filter((l) => !/ (a|b)\.txt$/.test(l)));
    assert.ok(porcelain(repo).includes('R  old.txt -> renamed.txt'), 'the rename is still staged');
    await waitFor('the rows after the commit', async () => (await rows(app.browser)).sort().join('|')
      === 'R renamed.txt staged ticked|U new.txt unstaged -|U newdir/ unstaged -');
    assert.equal(await app.browser.$('.zarn-git-message').getValue(), '');
  });

  it('discards an untracked folder after a confirmation', async () => {
    const confirm = `${rowSelector('newdir/')} .zarn-git-confirm`;
    await click(app.browser, `${rowSelector('newdir/')} .zarn-git-discard`);
    await waitFor('the confirmation', () => exists(app.browser, confirm));
    // Escape takes back the pending discard, not the panel.
    await app.browser.keys(ESCAPE);
    await waitFor('the confirmation to go', async () => !(await exists(app.browser, confirm)));
    assert.equal(await exists(app.browser, '.zarn-git-panel'), true);
    await click(app.browser, `${rowSelector('newdir/')} .zarn-git-discard`);
    await click(app.browser, confirm);
    await waitForToast(app.browser, (t) => t === 'Discarded newdir/', 'the discard');
    assert.equal(existsSync(join(repo, 'newdir')), false);
    await waitFor('the row to go', async () => !(await exists(app.browser, rowSelector('newdir/'))));
  });

  it('pushes to and pulls from the bare repository', async () => {
    await click(app.browser, 'button=↑ Push');
    await waitForToast(app.browser, (t) => t.startsWith('Pushed'), 'the push');
    assert.equal(git(remote, 'log', '-1', '--format=%s', 'main').trim(), 'pick two');
    // Nothing left to send: said as git says it, not as a push.
    await app.browser.$('button=↑ Push').waitForEnabled({ timeout: 10_000 });
    await click(app.browser, 'button=↑ Push');
    await waitForToast(app.browser, (t) => t === 'Everything up-to-date', 'the push with nothing to send');

    const other = join(root, 'other');
    execFileSync('git', ['clone', '-q', remote, other], { stdio: 'ignore' });
    identity(other);
    writeFileSync(join(other, 'c.txt'), 'c\n');
    git(other, 'add', 'c.txt');
    git(other, 'commit', '-q', '-m', 'from elsewhere');
    git(other, 'push', '-q');

    await click(app.browser, 'button=↓ Pull');
    await waitForToast(app.browser, (t) => t.startsWith('Pulled'), 'the pull');
    assert.equal(git(repo, 'log', '-1', '--format=%s').trim(), 'from elsewhere');
    await waitFor('the pulled commit in the panel', async () =>
      (await texts(app.browser, '.zarn-git-commit .zarn-git-subject'))[0] === 'from elsewhere');
  });

  it('the badge follows a branch made in the pane, one made by the panel, and a detached head', async () => {
    await closePanel();
    await typeInPane('git checkout -q -b typed-here');
    await waitFor('the badge on the new branch', async () => (await badgeText(app.browser)) === '⎇typed-here', { timeout: 20_000 });

    await openPanel();
    await click(app.browser, '.zarn-git-branch-button');
    assert.deepEqual(await texts(app.browser, '.zarn-git-menu button'), ['  main', '● typed-here', '＋ New branch…']);
    await click(app.browser, 'button=＋ New branch…');
    await app.browser.$('.zarn-git-new-branch').waitForDisplayed({ timeout: 5000 });
    // Escape closes the field alone.
    await app.browser.keys(ESCAPE);
    await app.browser.$('.zarn-git-new-branch').waitForExist({ timeout: 5000, reverse: true });
    assert.equal(await app.browser.$('.zarn-git-menu').isExisting(), true);
    await click(app.browser, 'button=＋ New branch…');
    await app.browser.$('.zarn-git-new-branch').waitForDisplayed({ timeout: 5000 });
    await typeKeys(app.browser, ` from-panel ${ENTER}`);
    await waitForToast(app.browser, (t) => t === 'Created from-panel', 'the new branch');
    assert.equal(git(repo, 'rev-parse', '--abbrev-ref', 'HEAD').trim(), 'from-panel');
    await waitFor('the header on the new branch', async () => (await app.browser.$('.zarn-git-branch-button').getText()) === 'from-panel ▾');
    await closePanel();
    await waitFor('the badge on the panel\'s branch', async () => (await badgeText(app.browser)) === '⎇from-panel', { timeout: 20_000 });

    await typeInPane('git checkout -q --detach');
    const hash = git(repo, 'rev-parse', '--short', 'HEAD').trim();
    await waitFor('the detached badge', async () => (await badgeText(app.browser)) === `⎇detached @ ${hash}`, { timeout: 20_000 });
    await openPanel();
    await waitFor('the detached header', async () => (await app.browser.$('.zarn-git-branch-button').getText()) === 'HEAD (no branch) ▾');
    await closePanel();
  });

  it('the build badge types the build line for the shell that really runs', async () => {
    // The pane runs the user's shell (bash here), which takes the POSIX build line.
    await savePicture(app, 'git-badges.png');
    await click(app.browser, '.zarn-git-badge.is-build');
    await waitFor('the build line in the terminal', async () =>
      ((await screenText(app.browser, paneId)) ?? '').includes('cmake -S . -B build && cmake --build build'), { timeout: 20_000 });
  });

  it('discard of a staged-only row brings the file back to the last commit', async () => {
    writeFileSync(join(repo, 'a.txt'), 'a staged again\n');
    git(repo, 'add', 'a.txt');
    await openPanel();
    await waitFor('the staged row', async () => (await rows(app.browser)).includes('M a.txt staged ticked'));
    await click(app.browser, `${rowSelector('a.txt')} .zarn-git-discard`);
    await click(app.browser, `${rowSelector('a.txt')} .zarn-git-confirm`);
    await waitForToast(app.browser, (t) => t === 'Discarded a.txt', 'the discard');
    assert.equal(git(repo, 'show', 'HEAD:a.txt'), 'a staged\n');
    assert.equal(readFileSync(join(repo, 'a.txt'), 'utf8'), 'a staged\n');
    assert.equal(porcelain(repo).some((l) => l.endsWith(' a.txt')), false, porcelain(repo).join('\n'));
    await waitFor('the row to go', async () => !(await exists(app.browser, rowSelector('a.txt'))));
    await closePanel();
  });

  it('a commit of some rows reads the index when Commit is pressed', async () => {
    writeFileSync(join(repo, 'b.txt'), 'b once more\n');
    await openPanel();
    await waitFor('the changed row', async () => (await rows(app.browser)).includes('M b.txt unstaged -'));
    await click(app.browser, `${rowSelector('renamed.txt')} input`);
    await click(app.browser, `${rowSelector('b.txt')} input`);
    // Staged behind the panel's back, after its last refresh.
    writeFileSync(join(repo, 'CMakeLists.txt'), 'project(y)\n');
    git(repo, 'add', 'CMakeLists.txt');
    await click(app.browser, '.zarn-git-message');
    await typeKeys(app.browser, 'only b');
    await click(app.browser, '.zarn-git-commit-button');
    await waitForToast(app.browser, (t) => t === 'Committed', 'the commit');
    assert.deepEqual(git(repo, 'show', '--name-status', '--format=%s', 'HEAD').trim().split('\n').filter(Boolean),
      ['only b', 'M\tb.txt']);
    assert.ok(porcelain(repo).includes('M  CMakeLists.txt'), porcelain(repo).join('\n'));
    assert.ok(porcelain(repo).includes('R  old.txt -> renamed.txt'), porcelain(repo).join('\n'));
    await closePanel();
  });

  it('the badges clear within one poll once the shell leaves the repository', async () => {
    assert.equal(await exists(app.browser, '.zarn-git-badge.is-build'), true);
    assert.equal(await exists(app.browser, '.zarn-git-branch'), true);
    await typeInPane(`cd '${root}'`);
    const start = Date.now();
    await waitFor('the badges to go', async () => !(await exists(app.browser, '.zarn-git-badge'))
      && !(await exists(app.browser, '.zarn-git-branch')), { timeout: 20_000 });
    // One branch poll is 4 s; the new folder reaches the page with the next prompt.
    assert.ok(Date.now() - start < 8000, `the badges took ${Date.now() - start} ms to clear`);
  });
});
