// Workspaces of terminal panes for the window benchmarks, and the memory of
// the web processes that draw them.
import { descendantsOf, residentKiB } from '../../tests/e2e/lib/processes.js';
import { leaf, showWorkspace, split, terminal } from '../../tests/e2e/lib/ui.js';
import { waitFor } from '../../tests/e2e/lib/wait.js';
import { reader } from './terminalReader.mjs';

export const webProcesses = (app) => descendantsOf(app.pid).filter((p) => p.comm.startsWith('WebKitWebProces'));
export const webProcessKiB = (app) => webProcesses(app).reduce((total, p) => total + (residentKiB(p.pid) ?? 0), 0);

// `count` panes with ids `${prefix}1` on, in rows of about √count panes.
export function grid(prefix, count) {
  const ids = Array.from({ length: count }, (_, i) => `${prefix}${i + 1}`);
  const perRow = Math.ceil(Math.sqrt(count));
  const rows = [];
  for (let i = 0; i < ids.length; i += perRow) rows.push(ids.slice(i, i + perRow));
  const row = (r, i) => (r.length === 1 ? leaf(r[0]) : split(`${prefix}row${i}`, 'horizontal', r.map(() => 100 / r.length), r.map(leaf)));
  const root = rows.length === 1 ? row(rows[0], 0) : split(`${prefix}rows`, 'vertical', rows.map(() => 100 / rows.length), rows.map(row));
  return { ids, root };
}

// Shows the panes of a grid as workspace `workspaceId`, each terminal started
// in `folder`, and waits for a prompt in each.
export async function showTerminals(browser, folder, workspaceId, { ids, root }) {
  const blocks = Object.fromEntries(ids.map((id) => [id, terminal(id, { cwd: folder })]));
  await showWorkspace(browser, { id: workspaceId, name: workspaceId, root, blocks });
  for (const id of ids) {
    await waitFor(`a prompt in ${id}`, async () => /[$#]\s*$/.test(((await reader(browser, (t, b) => t.text(b), id)) ?? '').trimEnd()),
      { timeout: 60_000 });
  }
}
