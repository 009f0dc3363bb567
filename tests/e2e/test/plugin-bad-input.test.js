// The window's plugin commands that read arguments, called from the page
// with hostile ones: missing and wrongly typed values, arguments that are no
// object, huge and malformed strings, out-of-range numbers. Each call is
// answered with a readable error text, a NUL in a path is refused for that
// reason, and the program still answers afterwards. The plugin commands the
// bridge builds without a window (events, updater) are walked by the native
// bad-input test. Not called here: those that read no argument and act at
// once (minimize, maximize, dragging, close, restart), and any call the file
// chooser would accept, since it would open and wait for the user.

import { describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { invoke } from '../lib/page.js';
import { assertRows } from '../lib/rows.js';

const kinds = [null, true, -1, 0.5, 'x', [], {}, { nested: { deeper: [1, 'x', null] } }];
const hostileStrings = ['a'.repeat(1 << 20), '\udc00x', 'a\u0000b'];
const hostileNumbers = [-1, 1e300, 0.5, Number.MAX_SAFE_INTEGER * 4];
const notObjects = [[], [1, 2], 's', 5, true];

// Every value of `values` at `path` (a list of keys) inside `base`.
const at = (base, path, values) => values.map((value) => {
  const args = structuredClone(base);
  let slot = args;
  for (const key of path.slice(0, -1)) slot = slot[key];
  slot[path[path.length - 1]] = value;
  return { what: `${path.join('.')} as ${JSON.stringify(value)?.slice(0, 40)}`, args };
});

const readableError = /^(?!.*json\.exception)(?=.*\S)/s;

describe('plugin commands with bad arguments', () => {
  const current = freshAppPerTest();

  it('answer each call with a readable error and keep answering', async () => {
    const { browser } = current.app;
    // The last member the chooser reads is wrong in every call, so that
    // none of them opens it and each member before it is read.
    const optionsBase = { filters: 'never a list' };
    const walks = [
      ['plugin:window|set_fullscreen', [
        { what: 'no value', args: {} },
        ...at({}, ['value'], kinds.filter((k) => typeof k !== 'boolean')),
        ...at({}, ['value'], [...hostileStrings, ...hostileNumbers]),
      ]],
      ['plugin:webview|set_webview_zoom', [
        { what: 'no value', args: {} },
        ...at({}, ['value'], kinds.filter((k) => typeof k !== 'number')),
        ...at({}, ['value'], [...hostileStrings, -1, 0, Number.MIN_VALUE / 2]),
      ]],
      ['plugin:dialog|open', [
        { what: 'no options', args: {} },
        ...at({}, ['options'], kinds.filter((k) => k === null || typeof k !== 'object' || Array.isArray(k))),
        ...at({ options: optionsBase }, ['options', 'directory'], kinds.filter((k) => k !== null && typeof k !== 'boolean')),
        ...['multiple', 'title', 'defaultPath'].flatMap((member) =>
          at({ options: optionsBase }, ['options', member], [1, { nested: true }, ...hostileStrings])),
        ...at({ options: optionsBase }, ['options', 'filters'], [1, { nested: true }, ...hostileStrings, [1], ['x']]),
        ...at({ options: { filters: [{ name: 'n', extensions: ['txt'] }] } }, ['options', 'filters', 0, 'extensions'],
          ['x', [1], [{}], {}]),
      ]],
    ];
    const rows = [];
    for (const [command, calls] of walks) {
      for (const { what, args } of [...calls, ...notObjects.map((value) => ({ what: `arguments ${JSON.stringify(value)}`, args: value }))]) {
        const answer = await invoke(browser, command, args);
        rows.push([`${command} ${what} is refused`, answer.ok, false]);
        rows.push([`${command} ${what} says why`, typeof answer.rejected === 'string' ? answer.rejected : '', readableError]);
      }
      rows.push([`the program answers after ${command}`, await invoke(browser, 'plugin:app|version'), { ok: true, value: '1.1.1' }]);
    }
    // The chooser refuses a NUL in its starting place for that reason, not
    // for the member the walk leaves wrong.
    const nul = await invoke(browser, 'plugin:dialog|open', { options: { ...optionsBase, defaultPath: '/tmp\u0000/x' } });
    rows.push(['a NUL in the starting place', nul.rejected, /unexpected NUL byte for `defaultPath`$/]);

    // Read-only commands that take no arguments ignore whatever comes.
    for (const command of ['plugin:app|version', 'plugin:deep-link|get_current', 'plugin:window|is_maximized',
      'plugin:window|is_fullscreen', 'plugin:window|scale_factor', 'plugin:window|inner_position']) {
      for (const args of notObjects) {
        const answer = await invoke(browser, command, args);
        rows.push([`${command} with ${JSON.stringify(args)} is answered`, answer.ok || typeof answer.rejected === 'string', true]);
      }
    }
    rows.push(['the window is not fullscreen', await invoke(browser, 'plugin:window|is_fullscreen'), { ok: true, value: false }]);
    assertRows(rows);
  });
});
