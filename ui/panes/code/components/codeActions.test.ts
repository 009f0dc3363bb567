// Opening a file into a code pane's tab: a short file in one read; a long
// one shows its first lines read-only at once and becomes the whole,
// editable file when the rest arrives; a failing second read closes the tab
// it opened and says why.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../ipc/fake';
import type { PushToast } from '../../../base/model/toasts';
import { BINARY_NOTICE, FIRST_LINES_BYTES, openFile } from './codeActions';
import { createCodeSessions, type CodeSessions } from '../model/codeSessions';

let fake: FakeNative | null = null;
let codeSessions: CodeSessions;
// What the pane told the user.
let told: string[];
const pushToast: PushToast = (message) => told.push(message);
beforeEach(() => {
  told = [];
  codeSessions = createCodeSessions();
});
afterEach(() => {
  fake?.uninstall();
  fake = null;
});

const file = (text: string, more: Partial<Record<'binary' | 'too_large' | 'partial', boolean>> = {}) =>
  ({ path: '/f.c', text, binary: false, too_large: false, partial: false, size: text.length, ...more });

describe('openFile', () => {
  it.each([
    ['a file within the first lines', [file('int a;\n')], { content: 'int a;\n', readOnly: false }],
    ['a binary file', [file('', { binary: true, partial: true })], { content: BINARY_NOTICE, readOnly: true }],
    ['a long file, first lines then the whole', [file('head\n', { partial: true }), file('head\nrest\n')], { content: 'head\nrest\n', readOnly: false, partial: false }],
  ])('%s', async (_name, replies, tab) => {
    const answers = [...replies];
    fake = createFakeNative({ editor_read_file: () => answers.shift() });
    await openFile(codeSessions, pushToast, 'b', '/f.c');
    expect(fake.callsOf('editor_read_file')).toEqual(
      [{ path: '/f.c', head: FIRST_LINES_BYTES }, ...(replies.length > 1 ? [{ path: '/f.c' }] : [])]);
    expect(codeSessions.sessionOf('b').tabs).toEqual([{ path: '/f.c', name: 'f.c', language: 'c', ...tab }]);
  });

  it('shows the first lines read-only while the rest is read', async () => {
    let rest: (value: unknown) => void = () => {};
    fake = createFakeNative({
      editor_read_file: (args) => (args.head ? file('head\n', { partial: true }) : new Promise((resolve) => { rest = resolve; })),
    });
    const opening = openFile(codeSessions, pushToast, 'b', '/f.c');
    await expect.poll(() => codeSessions.sessionOf('b').tabs).toEqual([
      { path: '/f.c', name: 'f.c', language: 'c', content: 'head\n', readOnly: true, partial: true },
    ]);
    // The rest is asked for only once the first lines are drawn, two frames on.
    await expect.poll(() => fake!.callsOf('editor_read_file')).toHaveLength(2);
    rest(file('head\nrest\n'));
    await opening;
    expect(codeSessions.sessionOf('b').tabs[0]).toMatchObject({ content: 'head\nrest\n', readOnly: false, partial: false });
  });

  it('a failing read of the rest closes the tab and says why', async () => {
    fake = createFakeNative({
      editor_read_file: (args) => {
        if (args.head) return file('head\n', { partial: true });
        throw new Error('/f.c: Permission denied (os error 13)');
      },
    });
    await openFile(codeSessions, pushToast, 'b', '/f.c');
    expect(codeSessions.sessionOf('b').tabs).toEqual([]);
    expect(told.at(-1)).toMatch(/^Couldn't open f\.c: .*Permission denied/);
  });
});
