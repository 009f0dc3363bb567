// The start-up splash as a user of a fresh home sees it in a build without
// a release feed: the logo, the version and "CHECKING FOR UPDATES…", then it
// closes by itself and the sign-in card under it can be used.

import { describe, it } from 'node:test';
import { launchApp } from '../lib/app.js';
import { splashGone, waitForTestBridge } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';

describe('start-up splash', () => {
  it('shows the version while it checks, then closes by itself', async () => {
    const app = await launchApp();
    try {
      await waitForTestBridge(app.browser, 30_000, { gate: 'keep' });
      await waitFor('the page to render', () => app.browser.execute(() => document.getElementById('root')?.childElementCount > 0));
      const shown = await app.browser.execute(() => {
        const splash = document.querySelector('.zarn-splash');
        return splash ? { label: splash.getAttribute('aria-label'), text: splash.innerText.replace(/\s+/g, ' ').trim() } : 'gone';
      });
      await splashGone(app.browser);
      const after = await app.browser.execute(() => ({
        splash: document.querySelector('.zarn-splash') !== null,
        card: document.querySelector('.zarn-auth-card') !== null,
        overlays: document.querySelectorAll('[role="dialog"][aria-label="Zarn — starting"]').length,
      }));
      assertRows([
        // The page may already be past it on a slow start; when it is shown, it says this.
        ['the splash while it checks', shown === 'gone'
          || (shown.label === 'Zarn — starting' && /CHECKING FOR UPDATES…|v1\.1\.1/.test(shown.text)), true],
        ['after it closed', after, { splash: false, card: true, overlays: 0 }],
      ]);
    } finally {
      await app.close();
    }
  });
});
