// What the interface keeps across a relaunch and a reload, and what it must
// never keep: a split resized and closed at once keeps its sizes in the next
// launch on the same home; a reload keeps the one terminal session that is
// still alive and drops the session ids that name nothing (and with none
// alive, offers to resume the agent panes); a provider key
// set in the interface is in the kernel keyring and nowhere in the page's
// storage or the home's files; and a program killed while its stores are
// written keeps each store whole, the old content or the new, and starts
// with it.

import { execFile } from 'node:child_process';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { describe, it } from 'node:test';
import { launchApp, makeHomeFolder } from '../lib/app.js';
import { invoke, waitForTestBridge } from '../lib/page.js';
import { descendantsOf, waitForExit } from '../lib/processes.js';
import { filesHolding } from '../lib/files.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';
import {
  activeWorkspace, dismissWelcome, leaf, pane, path, pointer, pointOf, showWorkspace, split, withStores,
} from '../lib/ui.js';

const run = promisify(execFile);

// Every value in the page's local storage, by key.
const localStorageValues = (browser) => browser.execute(() =>
  Object.fromEntries(Object.keys(localStorage).map((key) => [key, localStorage.getItem(key)])));

const restored = (browser) => waitFor('the sessions to be restored',
  () => browser.execute(() => document.querySelector('.zarn-workspace-area:not(.zarn-restoring)') !== null), { timeout: 20_000 });

async function reload(browser) {
  await browser.execute(() => { window.__oldPage = true; location.reload(); });
  await waitFor('the reloaded page with its stores', () => browser.execute(
    () => window.__oldPage === undefined && window.__zarnTestStores !== undefined).catch(() => false), { timeout: 30_000 });
  await waitForTestBridge(browser);
  await restored(browser);
}

// Reads a provider key straight from the kernel, in the program's own user
// namespace (launchApp's keyring sandbox): a new session keyring that
// possesses that namespace's user keyring. Empty when there is no such key.
async function keyringValue(programPid, provider) {
  const description = `Tarnbeck-Zarn:provider-key:${provider}`;
  try {
    const { stdout } = await run('nsenter', ['--user', '--target', String(programPid), '--',
      'keyctl', 'session', '-', 'sh', '-c', 'keyctl link @u @s >/dev/null && id=$(keyctl search @u user "$1") && keyctl pipe "$id"', 'read-key', description],
    { timeout: 10_000 });
    return stdout;
  } catch (error) {
    if (/Required key not available|Can't find/.test(error.stderr ?? '')) return '';
    return `(keyctl failed: ${error.stderr ?? error.message})`;
  }
}

// Every process of the program at once, as a crash or an out-of-memory kill
// ends them: nobody gets to finish a write.
function killEveryProcess(programPid) {
  for (const pid of [programPid, ...descendantsOf(programPid).map((p) => p.pid)]) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
}

// Starts writing the workspace store over and over in the page, each write
// naming its round and number in the workspace and in both of its panes.
const startStoreWrites = (browser, round) => browser.execute((r) => {
  const stores = window.__zarnTestStores;
  const filler = 'x'.repeat(64 * 1024);
  let write = 0;
  const next = () => {
    write += 1;
    const name = `round ${r} write ${write}`;
    const block = (id) => ({ id, kind: 'tasks', title: `${name} ${filler}` });
    const leafOf = (id) => ({ type: 'leaf', nodeId: `n-${id}`, blockId: id });
    stores.workspaces.setState({
      workspaces: [{
        id: 'w', name, maximizedNodeId: null, blocks: { a: block('a'), b: block('b') },
        root: { type: 'split', nodeId: 's', direction: 'horizontal', sizes: [50, 50], children: [leafOf('a'), leafOf('b')] },
      }],
      activeWorkspaceId: 'w',
    });
    stores.flushPendingWrites();
    setTimeout(next, 0);
  };
  next();
}, round);

// What a killed round left in the workspace store: the write it holds
// ({ round, write }), nothing of ours yet ({ before: name }), or what is
// wrong with it ({ wrong }).
function storedWrite(text) {
  if (text === null) return { before: null };
  let stored;
  try { stored = JSON.parse(text); } catch { return { wrong: `not JSON (${text.length} characters)` }; }
  const ws = stored?.state?.workspaces?.[0];
  const m = /^round (\d+) write (\d+)$/.exec(ws?.name ?? '');
  if (!m) return { before: ws?.name ?? null };
  const whole = `${ws.name} ${'x'.repeat(64 * 1024)}`;
  const titles = Object.values(ws.blocks ?? {}).map((b) => b.title);
  if (titles.length !== 2 || titles.some((t) => t !== whole)) return { wrong: `${ws.name}: its panes are not of the same write` };
  return { round: Number(m[1]), write: Number(m[2]) };
}

// Whether `found` may follow `last` (the write an earlier start found, or
// null): the same or a later whole write, never an older or a torn one.
function followsOn(found, last) {
  if (found.wrong !== undefined) return false;
  if (found.round === undefined) return last === null;
  return last === null || found.round > last.round || (found.round === last.round && found.write >= last.write);
}

describe('persistence', () => {
  it('keeps the sizes of a split resized and closed within 100 ms after a relaunch', async () => {
    const home = makeHomeFolder();
    try {
      const first = await launchApp({ home });
      let expectedShare;
      try {
        await waitForTestBridge(first.browser);
        await dismissWelcome(first.browser);
        await showWorkspace(first.browser, {
          id: 'w', name: 'Kept', blocks: { a: pane('a'), b: pane('b') },
          root: split('s', 'horizontal', [50, 50], [leaf('a'), leaf('b')]),
        });
        const windowId = await mainWindowOf(first.pid);
        const from = await pointOf(first.browser, '[data-node-id="s"] > .zarn-resize-handle');
        const closeAt = await pointOf(first.browser, '.zarn-window-buttons button[title="Close"]');
        const { areaWidth, scale } = await first.browser.execute(() => ({
          areaWidth: document.querySelector('.zarn-workspace-area').getBoundingClientRect().width, scale: window.devicePixelRatio,
        }));
        expectedShare = 50 + (-300 / scale / areaWidth) * 100;
        await pointer(windowId, [['move', from], ['down'], ...path(from, { x: from.x - 300, y: from.y })]);
        // Let go, and press Close 20 ms later: well inside the 300 ms the workspace writes wait.
        await pointer(windowId, [['up'], ['move', closeAt], ['down'], ['up']], { gap: 0.02 });
        await waitForExit(first.pid, 'the program after Close', 15_000);
      } finally {
        await first.close();
      }

      const second = await launchApp({ home });
      try {
        await waitForTestBridge(second.browser);
        await restored(second.browser);
        const ws = await activeWorkspace(second.browser);
        const sizes = ws?.root?.sizes ?? [];
        assertRows([
          ['workspace after the relaunch', ws?.name, 'Kept'],
          ['sizes add up to 100', Math.round((sizes[0] + sizes[1]) * 100) / 100, 100],
          ['first share is where the handle was let go', Math.abs(sizes[0] - expectedShare) < 2, true],
          ['drawn width follows the kept share', await second.browser.execute(() => {
            const widthOf = (id) => document.querySelector(`.zarn-pane[data-block-id="${id}"]`).getBoundingClientRect().width;
            return Math.round((widthOf('a') / (widthOf('a') + widthOf('b'))) * 100);
          }), Math.round(sizes[0])],
        ]);
      } finally {
        await second.close();
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  it('keeps the live terminal session over a reload and drops the stale ones', async () => {
    const app = await launchApp();
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      const spawned = await invoke(browser, 'pty_spawn', { shell: 'bash', cwd: '/tmp' });
      if (!spawned.ok) throw new Error(`pty_spawn: ${JSON.stringify(spawned)}`);
      const live = spawned.value;
      await showWorkspace(browser, {
        id: 'w', name: 'Sessions',
        blocks: {
          a: pane('a', { kind: 'console', ptyId: live, agent: 'claude' }),
          b: pane('b', { kind: 'console', ptyId: 'pty-gone-1', agent: 'claude' }),
          c: pane('c', { kind: 'console', ptyId: 'pty-gone-2' }),
        },
        root: split('s', 'horizontal', [34, 33, 33], [leaf('a'), leaf('b'), leaf('c')]),
      });
      await withStores(browser, (s) => s.flushPendingWrites());
      await reload(browser);

      const blocks = (await activeWorkspace(browser))?.blocks ?? {};
      // The workspaces are written out within 300 ms of a change.
      const storedText = await waitFor('the stored workspaces without the stale sessions', async () => {
        const text = (await localStorageValues(browser))['zarnholt-workspaces'] ?? '';
        return /pty-gone/.test(text) ? undefined : text;
      }, { timeout: 15_000 }).catch(async () => (await localStorageValues(browser))['zarnholt-workspaces'] ?? '');
      const sessions = await invoke(browser, 'pty_list');
      const rows = [
        ['live session kept', blocks.a?.ptyId, live],
        ['stale session ids dropped', [blocks.b?.ptyId, blocks.c?.ptyId].filter((id) => id?.startsWith('pty-gone')), []],
        ['panes kept', Object.keys(blocks).sort(), ['a', 'b', 'c']],
        ['stored text names no stale session', /pty-gone/.test(storedText), false],
        ['stored text keeps the live one', storedText.includes(live), true],
        ['no resume offer while a session lives', await browser.execute(() => document.querySelector('.zarn-resume') !== null), false],
        ['the session still runs', sessions.ok && sessions.value.some((p) => p.id === live), true],
      ];

      // With no session left, the two panes that name an agent may resume. The
      // console panes start terminals of their own, so every session ends here.
      const running = await invoke(browser, 'pty_list');
      for (const { id } of running.ok ? running.value : []) await invoke(browser, 'pty_kill', { id });
      await waitFor('every session to end', async () => {
        const list = await invoke(browser, 'pty_list');
        return list.ok && list.value.length === 0;
      });
      await reload(browser);
      const offer = await waitFor('the resume offer', () => browser.execute(
        () => document.querySelector('.zarn-resume p')?.textContent), { timeout: 15_000 }).catch(() => null);
      rows.push(['resume offer with no session alive', offer, /^2 agent panes can relaunch/]);
      assertRows(rows);
    } finally {
      await app.close();
    }
  });

  it('without a Secret Service keeps a provider key in the kernel keyring and out of local storage', async () => {
    const app = await launchApp({ keyringSandbox: true });
    try {
      const { browser } = app;
      await waitForTestBridge(browser);
      await dismissWelcome(browser);
      const key = `sk-e2e-${process.pid}-Qw9xZ`;
      const set = await withStores(browser, (s, k) => s.settings.getState().setProviderKey('deepseek', k), key);
      await withStores(browser, (s) => s.flushPendingWrites());
      const afterSet = {
        kernel: await keyringValue(app.pid, 'deepseek'),
        program: await invoke(browser, 'secret_provider_keys_get'),
        inMemory: await withStores(browser, (s) => s.settings.getState().providerKeys.deepseek),
        storageKeysHolding: Object.entries(await localStorageValues(browser)).filter(([, v]) => v.includes(key)).map(([k]) => k),
      };
      // The page's storage reaches the disk on its own schedule; a reload writes it out.
      await reload(browser);
      const afterReload = {
        inMemory: await withStores(browser, (s) => s.settings.getState().providerKeys.deepseek),
        filesHolding: filesHolding(app.home, key),
      };
      const cleared = await withStores(browser, (s) => s.settings.getState().setProviderKey('deepseek', ''));
      assertRows([
        ['setProviderKey answered', set, true],
        ['key in the kernel keyring', afterSet.kernel, key],
        ['key read back by the program', afterSet.program, { ok: true, value: { keys: { deepseek: key }, store: 'kernel-keyring' } }],
        ['key held by the interface', afterSet.inMemory, key],
        ['local storage values holding the key', afterSet.storageKeysHolding, []],
        ['key read from the keyring after a reload', afterReload.inMemory, key],
        ['files in the home holding the key', afterReload.filesHolding, []],
        ['clearing answered', cleared, true],
        ['key in the kernel keyring after clearing', await keyringValue(app.pid, 'deepseek'), ''],
        ['program after clearing', await invoke(browser, 'secret_provider_keys_get'),
          { ok: true, value: { keys: {}, store: 'kernel-keyring' } }],
      ]);
    } finally {
      await app.close();
    }
  });

  it('keeps the workspace store whole when every process is killed while it writes', async () => {
    // Each kill costs a start of the program: CI kills it 10 times, ZARN_STORE_KILLS=50 as often as the native writes.
    const kills = Number(process.env.ZARN_STORE_KILLS ?? 10);
    const home = makeHomeFolder();
    const rows = [];
    let last = null;
    try {
      for (let round = 0; round <= kills; round += 1) {
        const app = await launchApp({ home });
        try {
          await waitForTestBridge(app.browser);
          if (round === 0) await dismissWelcome(app.browser);
          await restored(app.browser);
          const found = storedWrite(await app.browser.execute(() => localStorage.getItem('zarnholt-workspaces')));
          if (round > 0) {
            const shown = (await activeWorkspace(app.browser))?.name;
            const expected = found.round === undefined ? shown : `round ${found.round} write ${found.write}`;
            if (!followsOn(found, last) || shown !== expected) {
              rows.push([`start after kill ${round} (an earlier start found ${JSON.stringify(last)})`, { found, shown },
                'a whole write no older than the last one, shown by the interface']);
            }
            if (found.round !== undefined) last = found;
          }
          if (round === kills) break;
          await withStores(app.browser, () => true);
          await startStoreWrites(app.browser, round);
          await delay(Math.random() * 1500);
          killEveryProcess(app.pid);
        } finally {
          await app.close();
        }
      }
      rows.push(['a kill landed after a write reached the disk', last !== null, true]);
      assertRows(rows);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
