// Checks a table of [what, actual, expected] rows and reports every row that
// differs at once, so one run shows the whole picture of what is wrong.

import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';

export function assertRows(rows) {
  const wrong = rows
    .filter(([, actual, expected]) => !(expected instanceof RegExp
      ? typeof actual === 'string' && expected.test(actual)
      : isDeepStrictEqual(actual, expected)))
    .map(([what, actual, expected]) => `${what}: got ${JSON.stringify(actual)}, expected ${expected instanceof RegExp ? expected : JSON.stringify(expected)}`);
  assert.equal(wrong.length, 0, `\n${wrong.join('\n')}`);
}
