// Start-up where the desktop is not as expected: no display and an unusable
// data folder end the program at once with a clear line on stderr, and a
// missing session bus only costs the single-instance hand-over.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { freshEnvironment, launchApp, programPath, runWithEnv } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';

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
