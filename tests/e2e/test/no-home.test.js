// Without HOME and XDG_DATA_HOME the program has nowhere to keep anything:
// it still runs, and the page says once that nothing will be kept.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { waitFor } from '../lib/wait.js';

describe('no home folder', () => {
  it('says once that nothing will be kept', async () => {
    const app = await launchApp({ env: { HOME: '', XDG_DATA_HOME: '' } });
    try {
      await waitForTestBridge(app.browser);
      const notices = () => app.browser.execute(() =>
        [...document.querySelectorAll('.zarn-toast')].map((t) => t.textContent).filter((t) => t.includes('nothing you change here is kept')));
      const shown = await waitFor('the notice', async () => ((await notices()).length > 0 ? await notices() : undefined));
      assert.equal(shown.length, 1);
      assert.match(shown[0], /No home folder \(HOME and XDG_DATA_HOME are not set\)/);
    } finally {
      await app.close();
    }
  });
});
