// An agent started from the pane launcher in the real window. A stand-in
// "claude" first on PATH writes down the words it was started with and the
// model backend variables it got, and asks a (y/n) question: the launcher
// finds it through list_harnesses, the new terminal pane types its launch
// line, the stand-in receives exactly that line, and the pane then waits for
// the user. A backend's key comes from the keyring (a sandboxed one).

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { filesHolding } from '../lib/files.js';
import { waitForTestBridge } from '../lib/page.js';
import { dismissWelcome, leaf, showWorkspace, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('pane launcher', () => {
  const bin = mkdtempSync(join(tmpdir(), 'zarn-e2e-agents-'));
  const argsFile = join(bin, 'claude.args');
  const envFile = join(bin, 'claude.env');
  let app;

  // The lines of a file the stand-in writes, once it has written them.
  const linesOf = (file) => waitFor(`the stand-in agent to write ${file}`, () => {
    try {
      const text = readFileSync(file, 'utf8');
      return text.endsWith('\n') ? text.split('\n').filter(Boolean) : null;
    } catch {
      return null;
    }
  });

  async function launchClaude(browser, workspaceId, { override = false, backend = '' } = {}) {
    rmSync(argsFile, { force: true });
    rmSync(envFile, { force: true });
    await showWorkspace(browser, { id: workspaceId, name: workspaceId, blocks: { q: { id: 'q', kind: 'tasks', title: 'tasks' } }, root: leaf('q') });
    await (await browser.$('.zarn-pane[data-block-id="q"] button[title="Split right"]')).click();
    const launcher = await browser.$('.zarn-launcher');
    const agent = await launcher.$('button*=Claude Code');
    await agent.waitForClickable({ timeout: 30_000 });
    assert.equal(await browser.$('.zarn-launcher .zarn-popup-title').getText(), '+ NEW');
    await agent.click();
    if (override) await (await launcher.$('button=⚠ Override mode (bypass permissions)')).click();
    if (backend) await (await launcher.$('#zarn-launch-model')).selectByVisibleText(backend);
    const runs = await browser.$('.zarn-launch-runs').getText();
    await (await launcher.$('button=Launch →')).click();
    const block = await waitFor('the new agent pane', () => withStores(browser, (s, id) => {
      const ws = s.workspaces.getState().workspaces.find((w) => w.id === id);
      return Object.values(ws.blocks).find((b) => b.kind === 'terminal' && b.agentSessionId) ?? null;
    }, workspaceId));
    return { runs, block };
  }

  before(async () => {
    writeFileSync(join(bin, 'claude'), [
      '#!/bin/sh',
      `printf '%s\\n' "$@" > '${argsFile}'`,
      `printf '%s\\n' "\${ANTHROPIC_BASE_URL:--}" "\${ANTHROPIC_AUTH_TOKEN:--}" "\${ANTHROPIC_DEFAULT_OPUS_MODEL:--}" > '${envFile}'`,
      "printf 'Apply these edits? (y/n) '",
      'read answer',
      '',
    ].join('\n'), { mode: 0o755 });
    app = await launchApp({ path: [bin], keyringSandbox: true });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
  });

  after(async () => {
    await app?.close();
    rmSync(bin, { recursive: true, force: true });
  });

  it('starts a found agent in override mode beside the pane, and the pane then awaits the user', async () => {
    const { browser } = app;
    const { runs, block } = await launchClaude(browser, 'w', { override: true });
    assert.equal(runs, 'runs: claude --dangerously-skip-permissions');
    assert.deepEqual({ agent: block.agent, dangerous: block.dangerous, title: block.title, shell: block.shell },
      { agent: 'claude', dangerous: true, title: 'Claude Code', shell: 'local' });
    assert.match(block.agentSessionId, UUID);
    assert.deepEqual(await linesOf(argsFile), ['--session-id', block.agentSessionId, '--dangerously-skip-permissions']);

    await waitFor('the agent pane to await the user', () => browser.execute(
      (id) => document.querySelector(`.zarn-pane[data-block-id="${id}"] .zarn-status-chip`)?.dataset.status === 'awaiting', block.id,
    ));
    assert.equal(await browser.$('.zarn-launcher').isExisting(), false);
  });

  it('points the agent at a model backend with the key from the keyring', async () => {
    const { browser } = app;
    assert.equal(await withStores(browser, (s) => s.settings.getState().setProviderKey('zai-glm', 'sk-e2e-glm')), true);
    const { block } = await launchClaude(browser, 'w2', { backend: 'z.ai GLM' });
    assert.equal(block.provider, 'zai-glm');
    assert.deepEqual(await linesOf(argsFile), ['--session-id', block.agentSessionId]);
    const [baseUrl, token, opus] = await linesOf(envFile);
    assert.match(baseUrl, /^https:\/\//);
    assert.deepEqual([token, opus], ['sk-e2e-glm', 'GLM-4.7']);
    // Neither the page's storage nor the log holds the key once written out.
    // The web engine writes the page's storage to disk in order, a moment
    // after the page: once the disk holds the new pane (made after the key
    // was set), it holds whatever the page stored before it.
    await withStores(browser, (s) => s.flushPendingWrites());
    await waitFor('the page storage on disk to hold the new pane',
      () => filesHolding(app.home, block.id).some((name) => name.includes('/localstorage/')));
    assert.deepEqual(filesHolding(app.home, 'sk-e2e-glm'), []);
  });
});
