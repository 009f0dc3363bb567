// A relaunch with agent panes and no live session asks before any agent
// starts: a stand-in agent on PATH writes down every start with its
// arguments, and a program pane's program (a script, such as a deploy)
// writes down each run. Nothing starts while "Resume your last session?" is
// open, "Resume session" starts the agent with its resume flags and runs the
// program once, and "Skip for now" starts nothing.

import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { activeWorkspace, dismissWelcome, leaf, showWorkspace, split, terminal, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';

const ID = 'agent';
const PROGRAM = 'program';
// Longer than the pane takes to type its agent's line into a new shell.
const QUIET_MS = 4000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('relaunching with agent panes', () => {
  let home;
  let bin;
  let log;
  let runLog;
  let program;
  const linesOf = (file) => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter((l) => l !== '') : []);
  const starts = () => linesOf(log);
  const runs = () => linesOf(runLog).length;
  const launch = () => launchApp({ home, path: [bin] });

  before(() => {
    home = makeHomeFolder();
    bin = mkdtempSync(join(tmpdir(), 'zarn-agent-bin-'));
    log = join(bin, 'starts.log');
    const agent = join(bin, 'claude');
    writeFileSync(agent, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${log}'\nexec sleep 600\n`);
    chmodSync(agent, 0o755);
    runLog = join(bin, 'runs.log');
    program = join(bin, 'deploy');
    writeFileSync(program, `#!/bin/sh\necho ran >> '${runLog}'\n`);
    chmodSync(program, 0o755);
  });

  after(() => {
    rmSync(home, { recursive: true, force: true });
    rmSync(bin, { recursive: true, force: true });
  });

  it('starts the agent and the program in a first run, and after a relaunch only once "Resume session" is pressed', async () => {
    const first = await launch();
    let sessionId;
    try {
      await waitForTestBridge(first.browser);
      await dismissWelcome(first.browser);
      await showWorkspace(first.browser, {
        id: 'w', name: 'Agents', root: split('s', 'horizontal', [50, 50], [leaf(ID), leaf(PROGRAM)]),
        blocks: { [ID]: terminal(ID, { agent: 'claude' }), [PROGRAM]: terminal(PROGRAM, { runProgram: program }) },
      });
      await waitFor('the agent to start', () => starts().length === 1, { timeout: 20_000 });
      await waitFor('the program to run', () => runs() === 1, { timeout: 20_000 });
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
      assert.match(await browser.$('.zarn-resume p').getText(), /^2 agent panes can relaunch/);
      await sleep(QUIET_MS);
      assert.deepEqual(starts(), [`--session-id ${sessionId}`], 'an agent started behind the question');
      assert.equal(runs(), 1, 'the program ran behind the question');
      await resume.click();
      await waitFor('the agent to resume', () => starts().length === 2, { timeout: 20_000 });
      assert.deepEqual(starts().slice(1), [`--resume ${sessionId}`]);
      await waitFor('the program to run again', () => runs() === 2, { timeout: 20_000 });
      await sleep(QUIET_MS);
      assert.equal(runs(), 2, 'the program ran more than once');
      await withStores(browser, (s) => s.flushPendingWrites());
    } finally {
      await second.close();
    }
  });

  it('starts nothing behind the question, nor after "Skip for now"', async () => {
    const before = starts();
    const ran = runs();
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
      assert.equal(runs(), ran, 'the program ran behind the question or after Skip');
      const blocks = Object.values((await activeWorkspace(browser)).blocks);
      assert.equal(blocks.some((b) => b.agent), false);
    } finally {
      await app.close();
    }
  });
});
