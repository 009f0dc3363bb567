// Closing the window through the window manager (Alt+F4 under openbox) is
// a close like the title bar's: the page gets to save what it changed in
// its last moments, inside the 300 ms its workspace writes wait, and the
// next launch on the same home finds it.

import { execFile } from 'node:child_process';
import { rmSync } from 'node:fs';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { waitForTestBridge } from '../lib/page.js';
import { stopProcess, waitForExit } from '../lib/processes.js';
import { assertRows } from '../lib/rows.js';
import { activeWorkspace, dismissWelcome, leaf, pane, showWorkspace, withStores } from '../lib/ui.js';
import { waitFor } from '../lib/wait.js';
import { startWindowManager } from '../lib/windowManager.js';
import { mainWindowOf } from '../lib/x11.js';

const run = promisify(execFile);

describe('closing through the window manager', () => {
  it('saves a change made just before Alt+F4', async () => {
    const home = makeHomeFolder();
    const wm = await startWindowManager();
    try {
      const first = await launchApp({ home });
      try {
        await waitForTestBridge(first.browser);
        await dismissWelcome(first.browser);
        await showWorkspace(first.browser, { id: 'w', name: 'Before', blocks: { a: pane('a') }, root: leaf('a') });
        const windowId = String(await mainWindowOf(first.pid));
        await run('xdotool', ['windowactivate', '--sync', windowId], { timeout: 10_000 });
        // The rename below must be the only change still waiting to be written.
        await waitFor('"Before" to be stored', () => first.browser.execute(
          () => localStorage.getItem('zarnholt-workspaces')?.includes('"Before"')), { timeout: 15_000 });
        await withStores(first.browser, (s) => {
          const state = s.workspaces.getState();
          s.workspaces.setState({ workspaces: state.workspaces.map((w) => ({ ...w, name: 'Renamed at close' })) });
        });
        await run('xdotool', ['key', 'alt+F4'], { timeout: 10_000 });
        await waitForExit(first.pid, 'the program after Alt+F4', 15_000);
      } finally {
        await first.close();
      }

      const second = await launchApp({ home });
      try {
        await waitForTestBridge(second.browser);
        assertRows([['workspace name after the relaunch', (await activeWorkspace(second.browser))?.name, 'Renamed at close']]);
      } finally {
        await second.close();
      }
    } finally {
      await stopProcess(wm.pid, 'openbox');
      rmSync(home, { recursive: true, force: true });
    }
  });
});
