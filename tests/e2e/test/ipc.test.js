// Calls from the page to the native side: an answer for a known command and
// the error text for an unknown one, the permission line between granted and
// refused plugin commands, and order and pairing under a burst of calls.

import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { freshAppPerTest } from '../lib/fixture.js';
import { inPage, invoke } from '../lib/page.js';
import { isRunning } from '../lib/processes.js';
import { assertRows } from '../lib/rows.js';

// The refusal names the call it refuses.
const notAllowed = (command) => new RegExp(`^${command.replace(/[|]/g, '\\|')} not allowed\\b`);

describe('invoke from the page', () => {
  const current = freshAppPerTest();

  it('answers known commands and names unknown ones', async () => {
    const { browser } = current.app;
    const rows = [
      ['plugin:app|version', undefined, { ok: true, value: '1.1.1' }],
      ['nope', undefined, { ok: false, rejected: 'Command nope not found' }],
      ['nope', { with: 'arguments' }, { ok: false, rejected: 'Command nope not found' }],
    ];
    assertRows(await Promise.all(rows.map(async ([command, args, expected]) =>
      [`${command} ${JSON.stringify(args ?? {})}`, await invoke(browser, command, args), expected])));
  });

  it('lets the page minimize the window but refuses opening URLs, exiting and saving', async () => {
    const { app } = current;
    const cases = [
      ['plugin:window|minimize', undefined, true],
      ['plugin:opener|open_url', { url: 'https://example.invalid/' }, false],
      ['plugin:process|exit', { code: 0 }, false],
      ['plugin:dialog|save', { options: {} }, false],
    ];
    const rows = [];
    for (const [command, args, allowed] of cases) {
      const answer = await invoke(app.browser, command, args);
      rows.push([`${command} answered`, answer.ok, allowed]);
      if (!allowed) rows.push([`${command} refusal text`, answer.rejected, notAllowed(command)]);
    }
    // A refused exit must really have been refused.
    rows.push(['program still running', isRunning(app.pid), true]);
    assertRows(rows);
  });

  it('answers 1,000 calls issued at once in the order they were made, each with its own answer', async () => {
    const { browser } = current.app;
    await browser.setTimeout({ script: 60_000 });
    const result = await inPage(browser, async (count) => {
      const order = [];
      const answers = new Array(count);
      const calls = [];
      for (let i = 0; i < count; i += 1) {
        // Every fifth call is unknown: its error text carries its own index,
        // so an answer paired with the wrong call shows up.
        const command = i % 5 === 4 ? `nope_${i}` : 'plugin:app|version';
        calls.push(window.__zarnTest.invoke(command).then(
          (value) => { order.push(i); answers[i] = value; },
          (error) => { order.push(i); answers[i] = error; },
        ));
      }
      await Promise.all(calls);
      const misplaced = order.findIndex((value, index) => value !== index);
      const wrong = [];
      answers.forEach((answer, i) => {
        const expected = i % 5 === 4 ? `Command nope_${i} not found` : '1.1.1';
        if (answer !== expected && wrong.length < 5) wrong.push({ i, answer, expected });
      });
      return { answered: order.length, misplaced, wrong };
    }, 1000);
    assert.equal(result.thrown, undefined);
    assert.deepEqual(result.value, { answered: 1000, misplaced: -1, wrong: [] });
  });
});
