// Opening a file into a code pane's tab: a short file in one read; a long
// one shows its first lines read-only at once and becomes the whole,
// editable file when the rest arrives; a failing second read closes the tab
// it opened and says why; text that is not all UTF-8 opens read-only.
// Saving brings the stamp of the read: a file changed or deleted since asks
// first, and each answer does what it says.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../../ipc/fake';
import type { PushToast } from '../../../base/model/toasts';
import { BINARY_NOTICE, FIRST_LINES_BYTES, openFile, saveFile, type ConflictChoice, type DiskConflict } from './codeActions';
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

const STAMP = { size: 7, mtime: '1', hash: 'aa' };
const file = (text: string, more: Partial<Record<'binary' | 'too_large' | 'partial' | 'invalid_utf8', boolean>> = {}) =>
  ({ path: '/f.c', text, invalid_utf8: false, binary: false, too_large: false, partial: false, size: text.length,
    stamp: more.partial ? null : STAMP, ...more });

describe('openFile', () => {
  it.each([
    ['a file within the first lines', [file('int a;\n')], { content: 'int a;\n', readOnly: false, stamp: STAMP }],
    ['a binary file', [file('', { binary: true, partial: true })], { content: BINARY_NOTICE, readOnly: true, stamp: null }],
    ['a long file, first lines then the whole', [file('head\n', { partial: true }), file('head\nrest\n')],
      { content: 'head\nrest\n', readOnly: false, partial: false, stamp: STAMP }],
    ['a file that is not all UTF-8', [file('caf\uFFFD\n', { invalid_utf8: true })],
      { content: 'caf\uFFFD\n', readOnly: true, notUtf8: true, stamp: STAMP }],
  ])('%s', async (_name, replies, tab) => {
    const answers = [...replies];
    fake = createFakeNative({ editor_read_file: () => answers.shift() });
    await openFile(codeSessions, pushToast, 'b', '/f.c');
    expect(fake.callsOf('editor_read_file')).toEqual(
      [{ path: '/f.c', head: FIRST_LINES_BYTES }, ...(replies.length > 1 ? [{ path: '/f.c' }] : [])]);
    expect(codeSessions.sessionOf('b').tabs).toEqual([{ path: '/f.c', name: 'f.c', language: 'c', ...tab }]);
    expect(told).toEqual('notUtf8' in tab ? ['f.c is not UTF-8 text: it opens read-only, so no save can change its bytes'] : []);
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

describe('saveFile', () => {
  const NEW_STAMP = { size: 5, mtime: '2', hash: 'bb' };
  const target = (readOnly = false) => ({ path: '/f.c', readOnly, stamp: STAMP, text: () => 'mine\n', version: () => 3 });

  it.each<[string, string | null, ConflictChoice | null, { writes: number; overwrite: boolean; reloaded: boolean; saved: boolean; toast: RegExp }]>([
    ['a file nobody changed', null, null, { writes: 1, overwrite: false, reloaded: false, saved: true, toast: /^Saved f\.c$/ }],
    ['changed, keep editing', 'changed on disk: /f.c', 'keep', { writes: 1, overwrite: false, reloaded: false, saved: false, toast: /^$/ }],
    ['changed, overwrite', 'changed on disk: /f.c', 'overwrite', { writes: 2, overwrite: true, reloaded: false, saved: true, toast: /^Saved f\.c$/ }],
    ['changed, reload', 'changed on disk: /f.c', 'reload', { writes: 1, overwrite: false, reloaded: true, saved: false, toast: /^$/ }],
    ['deleted, save again', 'deleted on disk: /f.c', 'overwrite', { writes: 2, overwrite: true, reloaded: false, saved: true, toast: /^Saved f\.c$/ }],
    ['any other failure asks nothing', '/f.c: No space left on device (os error 28)', null,
      { writes: 1, overwrite: false, reloaded: false, saved: false, toast: /^Save failed: .*No space left/ }],
  ])('%s', async (_name, refusal, choice, outcome) => {
    let writes = 0;
    fake = createFakeNative({
      editor_write_file: (args) => {
        writes++;
        if (refusal && !args.overwrite) throw new Error(refusal);
        return NEW_STAMP;
      },
    });
    codeSessions.openTab('b', { path: '/f.c', name: 'f.c', language: 'c', content: 'x', readOnly: false, stamp: STAMP });
    codeSessions.contentChanged('b', '/f.c');
    const asked: DiskConflict[] = [];
    let reloaded = false;
    await saveFile(codeSessions, pushToast, 'b', target(), {
      ask: async (conflict) => { asked.push(conflict); return choice ?? 'keep'; },
      reload: async () => { reloaded = true; },
    });
    expect(writes).toBe(outcome.writes);
    expect(fake.callsOf('editor_write_file')[0]).toEqual({ path: '/f.c', contents: 'mine\n', expected: STAMP });
    expect(fake.callsOf('editor_write_file').at(-1)!.overwrite ?? false).toBe(outcome.overwrite);
    expect(asked).toEqual(refusal && choice ? [refusal.startsWith('changed') ? 'changed' : 'deleted'] : []);
    expect(reloaded).toBe(outcome.reloaded);
    // A save takes the stamp of what it wrote for the next one; a refused one keeps the read's.
    expect(codeSessions.sessionOf('b').tabs[0]!.stamp).toEqual(outcome.saved ? NEW_STAMP : STAMP);
    expect(told.join('\n')).toMatch(outcome.toast);
  });

  it('a read-only tab is never written', async () => {
    fake = createFakeNative({ editor_write_file: () => null });
    await saveFile(codeSessions, pushToast, 'b', target(true), { ask: async () => 'overwrite', reload: async () => {} });
    expect(fake.callsOf('editor_write_file')).toEqual([]);
    expect(told).toEqual(['f.c is open read-only and was not saved']);
  });
});
