// The workspace library and the themes in the real window: a workspace saved
// to the library, closed and opened again comes back with the same panes
// under new ids; choosing a theme sets its CSS variables on the page and
// gives the terminal panes its colours. Pictures of the main view in two
// themes are kept in $ZARN_E2E_ARTIFACTS (default: e2e-artifacts next to
// the program). They are the screen's pixels, taken through the program's
// own region capture: WebKitWebDriver's screenshot does not answer here
// once the page has loaded.

import { beforeEach, describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { savePicture } from '../lib/pictures.js';
import { assertRows } from '../lib/rows.js';
import { waitFor } from '../lib/wait.js';
import { mainWindowOf } from '../lib/x11.js';
import {
  activeWorkspace, dismissWelcome, leaf, pane, pointer, pointOf, showWorkspace, split, withStores,
} from '../lib/ui.js';

function nodeIds(node) {
  if (!node) return [];
  return [node.nodeId, ...(node.type === 'split' ? node.children.flatMap(nodeIds) : [])];
}

// The tree with the panes' titles and the splits' shares, without any id.
function titledShape(ws) {
  const titled = (node) => (node.type === 'leaf' ? ws.blocks[node.blockId]?.title
    : { direction: node.direction, sizes: node.sizes, children: node.children.map(titled) });
  return ws.root ? titled(ws.root) : null;
}

describe('library and themes', () => {
  const current = freshAppPerTest();
  beforeEach(() => dismissWelcome(current.app.browser));

  it('saves a workspace, closes its tab and opens it again with new ids', async () => {
    const { browser } = current.app;
    const original = {
      id: 'w', name: 'Saved one', maximizedNodeId: null, blocks: { a: pane('a'), b: pane('b'), c: pane('c') },
      root: split('s', 'horizontal', [60, 40], [leaf('a'), split('t', 'vertical', [50, 50], [leaf('b'), leaf('c')])]),
    };
    await showWorkspace(browser, original);
    // A second, blank tab, so the saved one can be closed.
    await withStores(browser, (s) => { s.workspaces.getState().createWorkspace('Other'); s.workspaces.getState().setActiveWorkspace('w'); });

    const library = async () => {
      await (await browser.$('button[title="Save / open workspaces"]')).click();
      await (await browser.$('.zarn-library')).waitForExist({ timeout: 10_000 });
    };
    await library();
    const nameField = await browser.$('.zarn-library input.zarn-input');
    const offeredName = await nameField.getValue();
    await (await browser.$('.zarn-library button.zarn-primary')).click();
    await (await browser.$('.zarn-library-row')).waitForExist({ timeout: 10_000 });
    const savedRows = await browser.execute(() => [...document.querySelectorAll('.zarn-library-row .zarn-library-name')].map((b) => b.textContent));
    await (await browser.$('button=Close · Esc')).click();

    // The close button shows while the pointer is over the tab.
    const windowId = await mainWindowOf(current.app.pid);
    await pointer(windowId, [['move', await pointOf(browser, '.zarn-tab[data-workspace-id="w"]')]]);
    const closeAt = await waitFor('the close button over the hovered tab',
      () => pointOf(browser, '.zarn-tab[data-workspace-id="w"] .zarn-tab-close').catch(() => undefined));
    await pointer(windowId, [['move', closeAt], ['down'], ['up']]);
    const closed = await waitFor('the saved tab to close', async () => {
      const names = await withStores(browser, (s) => s.workspaces.getState().workspaces.map((w) => w.name));
      return names.includes('Saved one') ? undefined : names;
    }).catch(async () => withStores(browser, (s) => s.workspaces.getState().workspaces.map((w) => w.name)));

    await library();
    await (await (await browser.$('.zarn-library-row')).$('button=OPEN')).click();
    await (await browser.$('.zarn-library')).waitForExist({ timeout: 10_000, reverse: true });
    const reopened = await activeWorkspace(browser);
    const tabs = await withStores(browser, (s) => s.workspaces.getState().workspaces.map((w) => w.name));
    const oldIds = new Set([...Object.keys(original.blocks), ...nodeIds(original.root)]);
    const newIds = [...Object.keys(reopened.blocks), ...nodeIds(reopened.root)];
    assertRows([
      ['name offered for the save', offeredName, 'Saved one'],
      ['library rows after the save', savedRows, ['Saved one']],
      ['tabs after closing the saved one', closed, ['Other']],
      ['reopened workspace', reopened.name, 'Saved one'],
      // Opened into the blank tab rather than next to it.
      ['tabs after opening', tabs, ['Saved one']],
      ['same panes in the same places and shares', titledShape(reopened), titledShape(original)],
      ['ids shared with the saved workspace', newIds.filter((id) => oldIds.has(id)), []],
      ['ids all different', new Set(newIds).size, newIds.length],
      ['panes drawn', await browser.execute(() => document.querySelectorAll('.zarn-workspace:not([hidden]) .zarn-pane').length), 3],
    ]);
  });

  it('sets the chosen theme on the page and on the terminal colours', async () => {
    const { browser } = current.app;
    await showWorkspace(browser, {
      id: 'w', name: 'Themes', blocks: { a: pane('a'), b: pane('b') },
      root: split('s', 'horizontal', [50, 50], [leaf('a'), leaf('b')]),
    });
    // A few values of each theme, as its definition gives them.
    const themes = [
      ['dracula', { '--ink-900': '40 42 54', '--accent-cyan': '139 233 253', '--accent-magenta': '255 121 198' },
        { foreground: '#f8f8f2', red: '#ff5555', brightWhite: '#ffffff', background: 'rgba(40, 42, 54, 0)' }],
      ['zarnholt', { '--ink-900': '10 14 26', '--accent-cyan': '94 232 255', '--accent-magenta': '255 77 210' },
        { foreground: '#E6EDFF', red: '#FF4D6D', brightWhite: '#FFFFFF', background: 'rgba(10, 14, 26, 0)' }],
    ];
    const rows = [];
    const shots = [];
    for (const [id, vars, colours] of themes) {
      await withStores(browser, (s, themeId) => s.theme.getState().setTheme(themeId), id);
      const names = Object.keys(vars);
      const seen = await waitFor(`the ${id} variables on the page`, async () => {
        const values = await browser.execute((list) => {
          const style = getComputedStyle(document.documentElement);
          return Object.fromEntries(list.map((name) => [name, style.getPropertyValue(name).trim()]));
        }, names);
        return values['--ink-900'] === vars['--ink-900'] ? values : undefined;
      }).catch(() => browser.execute((list) => {
        const style = getComputedStyle(document.documentElement);
        return Object.fromEntries(list.map((name) => [name, style.getPropertyValue(name).trim()]));
      }, names));
      const terminalColours = await withStores(browser, (s, keys) => {
        const all = s.terminalColors();
        return Object.fromEntries(keys.map((k) => [k, all[k]]));
      }, Object.keys(colours));
      const stored = await browser.execute(() => JSON.parse(localStorage.getItem('zarnholt-theme') ?? '{}').state?.themeId);
      // Let the page paint the new colours before the picture.
      await browser.execute(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      shots.push(await savePicture(current.app, `main-view-${id}.png`));
      rows.push([`${id}: CSS variables`, seen, vars], [`${id}: terminal colours`, terminalColours, colours], [`${id}: stored choice`, stored, id]);
    }
    rows.push(['the two pictures differ', shots[0].equals(shots[1]), false]);
    assertRows(rows);
  });
});
