// One running program per home. Without a session bus a second launch on
// the same home is kept off the first one's stores by the data folder's
// lock; with a bus whose first instance does not answer (stopped), a second
// launch does not hang: within a few seconds it says so, naming the
// process, on stderr and in a small dialog, and ends with status 1.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { launchApp, programPath } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { isRunning } from '../lib/processes.js';
import { waitFor } from '../lib/wait.js';
import { visibleWindowsOf } from '../lib/x11.js';

const run = promisify(execFile);
const xdotool = (...args) => run('xdotool', args, { timeout: 10_000 });

// A second launch with the first one's environment: what it said on stderr,
// how long until its dialog showed, and its exit status once the dialog is
// closed as a user closes it.
async function secondLaunch(env) {
  const started = Date.now();
  const child = spawn(programPath(), [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  const exited = once(child, 'exit');
  try {
    const dialog = await waitFor('the second launch\'s dialog', async () => {
      for (const window of await visibleWindowsOf(child.pid)) {
        const { stdout } = await xdotool('getwindowname', String(window));
        if (stdout.trim() === 'Zarn is already running') return window;
      }
      return undefined;
    }, { timeout: 20_000 });
    const shownAfter = Date.now() - started;
    await waitFor('the dialog to close', async () => {
      await xdotool('windowfocus', '--sync', String(dialog)).catch(() => {});
      await xdotool('key', 'Escape');
      return child.exitCode !== null;
    }, { timeout: 15_000, interval: 500 });
    const [code] = await exited;
    return { stderr, shownAfter, code };
  } finally {
    if (child.exitCode === null) child.kill('SIGKILL');
  }
}

describe('one instance per home', () => {
  it('without a session bus, a second launch on the same home says who holds it and ends', async () => {
    const first = await launchApp({ bus: false });
    try {
      await waitForTestBridge(first.browser);
      const second = await secondLaunch(first.env);
      assert.match(second.stderr, new RegExp(`already running on this home \\(process ${first.pid}\\)`));
      assert.equal(second.code, 1);
      assert.ok(isRunning(first.pid), 'the first instance ended');
      assert.deepEqual(await invoke(first.browser, 'plugin:app|version'), { ok: true, value: '1.1.1' });
    } finally {
      await first.close();
    }
  });

  it('a first instance that does not answer is named within seconds', async () => {
    const first = await launchApp();
    try {
      await waitForTestBridge(first.browser);
      process.kill(first.pid, 'SIGSTOP');
      let second;
      try {
        second = await secondLaunch(first.env);
      } finally {
        process.kill(first.pid, 'SIGCONT');
      }
      assert.match(second.stderr, new RegExp(`already running \\(process ${first.pid}\\) but did not answer within 5 s`));
      assert.ok(second.shownAfter < 15_000, `the dialog took ${second.shownAfter} ms`);
      assert.equal(second.code, 1);
      assert.deepEqual(await invoke(first.browser, 'plugin:app|version'), { ok: true, value: '1.1.1' });
    } finally {
      await first.close();
    }
  });
});
