// Start-up where the desktop is not as expected: no display and an unusable
// data folder end the program at once with a clear line on stderr, a
// missing session bus only costs the single-instance hand-over, and with no
// GPU the web engine draws without GL unless the user asked for its GL.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { freshEnvironment, launchApp, programPath, runWithEnv } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { descendantsOf } from '../lib/processes.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';

// The names of the web process's threads: Mesa names its software
// rasteriser's threads "llvmpipe-<n>".
function webProcessThreads(pid) {
  const web = descendantsOf(pid).find((p) => p.comm.startsWith('WebKitWebProces'));
  if (!web) return [];
  return readdirSync(`/proc/${web.pid}/task`).map((tid) => {
    try {
      return readFileSync(`/proc/${web.pid}/task/${tid}/comm`, 'utf8').trim();
    } catch {
      return ''; // a thread that ended meanwhile
    }
  });
}

describe('start-up', () => {
  it('fails with a clear message when the display or the log folder is unusable', async () => {
    const cases = [
      ['no display', (env) => { delete env.DISPLAY; }, (code) => code !== 0, /error while building Zarnholt/],
      ['data folder is a regular file', (env, home) => {
        const file = join(home, 'not-a-folder');
        writeFileSync(file, 'x');
        env.XDG_DATA_HOME = file;
      }, (code) => code === 1, /initializing rolling file appender failed/],
    ];
    const rows = [];
    for (const [what, change, codeIsRight, message] of cases) {
      const fresh = await freshEnvironment();
      try {
        const env = { ...fresh.env };
        change(env, fresh.home);
        const result = await runWithEnv(env, programPath(), [], 20_000);
        rows.push([`${what}: exit status`, codeIsRight(result.code) ? 'as expected' : result.code, 'as expected']);
        rows.push([`${what}: stderr`, result.stderr, message]);
      } finally {
        await fresh.close();
      }
    }
    assertRows(rows);
  });

  // The engine's DMA-BUF renderer hands each frame over through GL, on this
  // machine (no render node, Mesa told to draw in software) the software
  // rasteriser, which held output and keys back by up to seconds.
  it('draws without the engine\'s GL on a machine with no GPU, unless the user keeps the DMA-BUF renderer on', async () => {
    const rows = [];
    for (const [what, choice, gl] of [['the program\'s choice', undefined, false], ['the user keeps it on', '0', true]]) {
      const app = await launchApp({ env: { WEBKIT_DISABLE_DMABUF_RENDERER: choice } });
      try {
        await waitForTestBridge(app.browser);
        await invoke(app.browser, 'plugin:app|version');
        if (gl) await waitFor('the software rasteriser in the web process', () => webProcessThreads(app.pid).some((n) => n.startsWith('llvmpipe')));
        else await new Promise((resolve) => setTimeout(resolve, 2000)); // frames drawn meanwhile would start it
        rows.push([`${what}: the web process runs the software rasteriser`, webProcessThreads(app.pid).some((n) => n.startsWith('llvmpipe')), gl]);
      } finally {
        await app.close();
      }
    }
    assertRows(rows);
  });

  it('runs as the only instance when there is no session bus', async () => {
    const app = await launchApp({ bus: false });
    try {
      await waitForTestBridge(app.browser);
      assert.deepEqual(await invoke(app.browser, 'plugin:app|version'), { ok: true, value: '1.1.1' });
    } finally {
      await app.close();
    }
  });
});
