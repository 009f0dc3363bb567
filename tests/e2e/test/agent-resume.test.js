// A relaunch with agent panes and no live session asks before any agent
// starts: a stand-in agent on PATH writes down every start with its
// arguments. Nothing starts while "Resume your last session?" is open,
// "Resume session" starts the agent with its resume flags, and "Skip for
// now" starts nothing.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { activeWorkspace, dismissWelcome, leaf, showWorkspace, terminal, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ID = 'agent';
// Longer than the pane takes to type its agent's line into a new shell.
const QUIET_MS = 4000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('relaunching with agent panes', () => {
  let home;
  let bin;
  let log;
  const starts = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter((l) => l !== '') : []);
  const launch = () => launchApp({ home, path: [bin] });

  before(() => {
    home = makeHomeFolder();
    bin = mkdtempSync(join(tmpdir(), 'zarn-agent-bin-'));
    log = join(bin, 'starts.log');
    const agent = join(bin, 'claude');
    writeFileSync(agent, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${log}'\nexec sleep 600\n`);
    chmodSync(agent, 0o755);
  });

  after(() => {
    rmSync(home, { recursive: true, force: true });
    rmSync(bin, { recursive: true, force: true });
  });

  it('starts the agent in a first run, and after a relaunch only once "Resume session" is pressed', async () => {
    const first = await launch();
    let sessionId;
    try {
      await waitForTestBridge(first.browser);
      await dismissWelcome(first.browser);
      await showWorkspace(first.browser, {
        id: 'w', name: 'Agents', root: leaf(ID), blocks: { [ID]: terminal(ID, { agent: 'claude' }) },
      });
      await waitFor('the agent to start', () => starts().length === 1, { timeout: 20_000 });
      sessionId = (await activeWorkspace(first.browser)).blocks[ID].agentSessionId;
      assert.deepEqual(starts(), [`--session-id ${sessionId}`]);
      await withStores(first.browser, (s) => s.flushPendingWrites());
    } finally {
      await first.close();
    }

    const second = await launch();
    try {
      const { browser } = second;
      await waitForTestBridge(browser);
      const resume = await browser.$('button=Resume session');
      await resume.waitForClickable({ timeout: 20_000 });
      await sleep(QUIET_MS);
      assert.deepEqual(starts(), [`--session-id ${sessionId}`], 'an agent started behind the question');
      await resume.click();
      await waitFor('the agent to resume', () => starts().length === 2, { timeout: 20_000 });
      assert.deepEqual(starts().slice(1), [`--resume ${sessionId}`]);
      await withStores(browser, (s) => s.flushPendingWrites());
    } finally {
      await second.close();
    }
  });

  it('starts nothing behind the question, nor after "Skip for now"', async () => {
    const before = starts();
    assert.ok(before.length > 0, 'the first test left an agent pane to offer');
    const app = await launch();
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      const skip = await browser.$('button=Skip for now — start with a blank workspace');
      await skip.waitForClickable({ timeout: 20_000 });
      await sleep(QUIET_MS);
      assert.deepEqual(starts(), before, 'an agent started behind the question');
      await skip.click();
      await skip.waitForExist({ timeout: 10_000, reverse: true });
      await sleep(QUIET_MS);
      assert.deepEqual(starts(), before, 'an agent started after Skip');
      const blocks = Object.values((await activeWorkspace(browser)).blocks);
      assert.equal(blocks.some((b) => b.agent), false);
    } finally {
      await app.close();
    }
  });
});
