// An agent started from the pane launcher in the real window. A stand-in
// "claude" first on PATH writes down the words it was started with and asks
// a (y/n) question: the launcher finds it through list_harnesses, the new
// terminal pane types its launch line, the stand-in receives exactly that
// line, and the pane then waits for the user.

import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { dismissWelcome, leaf, showWorkspace, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe('pane launcher', () => {
  const bin = mkdtempSync(join(tmpdir(), 'zarn-e2e-agents-'));
  const argsFile = join(bin, 'claude.args');
  let app;

  before(async () => {
    writeFileSync(join(bin, 'claude'), [
      '#!/bin/sh',
      `printf '%s\\n' "$@" > '${argsFile}'`,
      "printf 'Apply these edits? (y/n) '",
      'read answer',
      '',
    ].join('\n'), { mode: 0o755 });
    app = await launchApp({ path: [bin] });
    await waitForTestBridge(app.browser);
    await dismissWelcome(app.browser);
  });

  after(async () => {
    await app?.close();
    rmSync(bin, { recursive: true, force: true });
  });

  it('starts a found agent in override mode beside the pane, and the pane then awaits the user', async () => {
    const { browser } = app;
    await showWorkspace(browser, { id: 'w', name: 'w', blocks: { q: { id: 'q', kind: 'tasks', title: 'tasks' } }, root: leaf('q') });

    await (await browser.$('.zarn-pane[data-block-id="q"] button[title="Split right"]')).click();
    const launcher = await browser.$('.zarn-launcher');
    const agent = await launcher.$('button*=Claude Code');
    await agent.waitForClickable({ timeout: 15_000 });
    assert.equal(await browser.$('.zarn-launcher .zarn-popup-title').getText(), '+ NEW');
    await agent.click();
    await (await launcher.$('button=⚠ Override mode (bypass permissions)')).click();
    assert.equal(await browser.$('.zarn-launch-runs').getText(), 'runs: claude --dangerously-skip-permissions');
    await (await launcher.$('button=Launch →')).click();

    const block = await waitFor('the new agent pane', () => withStores(browser, (s) => {
      const ws = s.workspaces.getState().workspaces.find((w) => w.id === 'w');
      return Object.values(ws.blocks).find((b) => b.kind === 'terminal' && b.agentSessionId) ?? null;
    }), { timeout: 15_000 });
    assert.deepEqual({ agent: block.agent, dangerous: block.dangerous, title: block.title, shell: block.shell },
      { agent: 'claude', dangerous: true, title: 'Claude Code', shell: 'pwsh' });
    assert.match(block.agentSessionId, UUID);

    const words = await waitFor('the stand-in agent to start', () => {
      try {
        return readFileSync(argsFile, 'utf8').split('\n').filter(Boolean);
      } catch {
        return null;
      }
    }, { timeout: 20_000 });
    assert.deepEqual(words, ['--session-id', block.agentSessionId, '--dangerously-skip-permissions']);

    await waitFor('the agent pane to await the user', () => browser.execute(
      (id) => document.querySelector(`.zarn-pane[data-block-id="${id}"] .zarn-status-chip`)?.dataset.status === 'awaiting', block.id,
    ), { timeout: 15_000 });
    assert.equal(await browser.$('.zarn-launcher').isExisting(), false);
  });
});
