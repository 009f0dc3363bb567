// "zarn:" links reach the running program once it is installed: the
// build's install rule puts the program, its desktop entry and its icons
// into a temporary home's XDG data folder, the desktop's own opener
// (`gio open`) finds the entry for x-scheme-handler/zarn and starts the
// installed program with the link, and that second launch hands the link to
// the running one. Removing what the install wrote (as the README says)
// leaves no handler behind.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder, programPath, runWithEnv } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';

const link = 'zarn://open/from-the-desktop?via=gio';

describe('desktop entry', () => {
  it('makes the installed program the handler of "zarn:" links, which reach the running program', async () => {
    const home = makeHomeFolder();
    const prefix = join(home, '.local');
    const buildDir = dirname(programPath());
    try {
      execFileSync('cmake', ['--install', buildDir, '--prefix', prefix], { stdio: ['ignore', 'ignore', 'pipe'] });
      const entryPath = join(prefix, 'share/applications/zarn.desktop');
      const entry = readFileSync(entryPath, 'utf8');
      const rows = [
        ['the entry handles zarn: links', /^MimeType=x-scheme-handler\/zarn;$/m.test(entry), true],
        ['it starts the installed program with the link', entry.match(/^Exec=.*$/m)?.[0], `Exec="${join(prefix, 'bin/zarn')}" %u`],
        ['the program is installed', existsSync(join(prefix, 'bin/zarn')), true],
        ['the icons are installed', ['32x32/apps/zarn.png', 'scalable/apps/zarn.svg']
          .map((icon) => existsSync(join(prefix, 'share/icons/hicolor', icon))), [true, true]],
      ];

      const app = await launchApp({ home });
      try {
        await waitForTestBridge(app.browser);
        const handler = await runWithEnv(app.env, 'gio', ['mime', 'x-scheme-handler/zarn']);
        rows.push(['the desktop knows the handler', /zarn\.desktop/.test(handler.stdout), true]);
        const opened = await runWithEnv(app.env, 'gio', ['open', link], 30_000);
        rows.push(['gio open', opened.code, 0]);
        const current = await waitFor('the link to reach the running program', async () => {
          const answer = await invoke(app.browser, 'plugin:deep-link|get_current');
          return answer.ok && Array.isArray(answer.value) && answer.value.includes(link) ? answer.value : undefined;
        });
        rows.push(['the running program got the link', current, [link]]);
      } finally {
        await app.close();
      }

      // Uninstalling: every file the install wrote is listed beside the build.
      const manifest = readFileSync(join(buildDir, 'install_manifest.txt'), 'utf8').split('\n').filter(Boolean);
      for (const file of manifest) rmSync(file, { force: true });
      const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(prefix, 'share'), XDG_CONFIG_HOME: join(home, '.config') };
      const after = await runWithEnv(env, 'gio', ['mime', 'x-scheme-handler/zarn']);
      rows.push(['no handler after uninstalling', /zarn\.desktop/.test(after.stdout), false]);
      assertRows(rows);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
