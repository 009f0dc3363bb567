// Starting the program while it runs: the new process hands its command line
// to the running one over the session bus and ends with status 0, the
// running one keeps going, and only a single "zarn:" URL argument becomes the
// current deep link.

import { describe, it } from 'node:test';
import { programPath, runWithEnv } from '../lib/app.js';
import { freshAppPerTest } from '../lib/fixture.js';
import { invoke } from '../lib/page.js';
import { isRunning } from '../lib/processes.js';
import { assertRows } from '../lib/rows.js';

const callback = 'zarn://auth/callback?code=a&state=b';

// get_current answers the list of current links (or null before any).
function currentLinks(answer) {
  if (!answer.ok) return { rejected: answer.rejected };
  const value = answer.value;
  return value === null ? [] : [].concat(value);
}

describe('second launch', () => {
  const current = freshAppPerTest();

  it('hands over to the running instance and exits 0; only one zarn: URL becomes the current link', async () => {
    const { app } = current;
    const before = currentLinks(await invoke(app.browser, 'plugin:deep-link|get_current'));
    // In order: the two launches that must change nothing come first.
    const launches = [
      ['a URL of another scheme', ['https://example.invalid/auth/callback?code=a'], before],
      ['two arguments', [callback, 'zarn://auth/callback?code=c&state=d'], before],
      ['one zarn: URL', [callback], [callback]],
    ];
    const rows = [['no current link at start', before, []]];
    for (const [what, args, expectedLinks] of launches) {
      const second = await runWithEnv(app.env, programPath(), args, 15_000);
      rows.push([`${what}: second process exit status`, second.code, 0]);
      rows.push([`${what}: first instance still running`, isRunning(app.pid), true]);
      const links = currentLinks(await invoke(app.browser, 'plugin:deep-link|get_current'));
      rows.push([`${what}: current link`, links, expectedLinks]);
    }
    rows.push(['the page still answers', await invoke(app.browser, 'plugin:app|version'), { ok: true, value: '1.1.1' }]);
    assertRows(rows);
  });
});
