// Tabs following their files: the watched paths are the open tabs' (once
// each, none still being read), a change reaches only clean, editable tabs
// whose text differs (a not-UTF-8 tab is read-only yet follows), and changes
// told during a read end in one more read.

import { describe, expect, it } from 'vitest';
import { createCodeSessions, type VersionedModel } from './codeSessions';
import { followDisk, type DiskText } from './diskFollow';
import type { EditorTab } from './tabs';

const OLD = { size: 4, mtime: '1', hash: 'old' };
const NEW = { size: 4, mtime: '2', hash: 'new' };
const tab = (path: string, more: Partial<EditorTab> = {}): EditorTab =>
  ({ path, name: path.slice(1), language: 'plaintext', content: '', readOnly: false, stamp: OLD, ...more });

class Model implements VersionedModel {
  version = 1;
  getAlternativeVersionId = () => this.version;
  dispose() {}
}

function setUp(disk: DiskText | null = { text: 'new\n', stamp: NEW, notUtf8: false }) {
  const sessions = createCodeSessions<Model>();
  const watched: string[][] = [];
  const applied: string[] = [];
  const reads: ((value: DiskText | null) => void)[] = [];
  let changed: (path: string) => void = () => {};
  followDisk({
    sessions,
    read: () => new Promise((resolve) => reads.push(resolve)),
    apply: (blockId, path) => applied.push(`${blockId} ${path}`),
    watch: (paths) => watched.push(paths),
    onChanged: (handler) => { changed = handler; },
  });
  const answerReads = async () => {
    while (reads.length) reads.shift()!(disk);
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { sessions, watched, applied, reads, changed: (path: string) => changed(path), answerReads };
}

describe('following the disk', () => {
  it('watches each open tab once, and a tab still being read not yet', () => {
    const { sessions, watched } = setUp();
    sessions.openTab('a', tab('/x'));
    sessions.openTab('b', tab('/x'));
    sessions.openTab('b', tab('/big', { partial: true, readOnly: true }));
    sessions.completeTab('b', '/big', { content: 'all', readOnly: false });
    sessions.closeTab('a', '/x');
    expect(watched).toEqual([[], ['/x'], ['/big', '/x']]);
  });

  it.each<[string, Partial<EditorTab>, boolean, boolean]>([
    ['a clean tab takes the new text', {}, false, true],
    ['a tab with unsaved edits keeps them', {}, true, false],
    ['a binary or too-large notice stays as it is', { readOnly: true }, false, false],
    ['a not-UTF-8 tab, read-only, takes the new text', { readOnly: true, notUtf8: true }, false, true],
    ['a tab that already holds that text', { stamp: NEW }, false, false],
  ])('%s', async (_name, more, edited, applies) => {
    const { sessions, applied, changed, answerReads } = setUp();
    sessions.openTab('b', tab('/x', more));
    const model = new Model();
    sessions.trackModel('b', '/x', model);
    if (edited) {
      model.version = 2;
      sessions.contentChanged('b', '/x');
    }
    changed('/x');
    await answerReads();
    expect(applied).toEqual(applies ? ['b /x'] : []);
  });

  it('changes told during a read make one more read, not one each', async () => {
    const { sessions, reads, changed, answerReads } = setUp();
    sessions.openTab('b', tab('/x'));
    changed('/x');
    changed('/x');
    changed('/x');
    expect(reads).toHaveLength(1);
    await answerReads();
    expect(reads).toHaveLength(1);
    await answerReads();
    expect(reads).toHaveLength(0);
  });

  it('a file that cannot be read changes no tab', async () => {
    const { sessions, applied, changed, answerReads } = setUp(null);
    sessions.openTab('b', tab('/x'));
    changed('/x');
    await answerReads();
    expect(applied).toEqual([]);
  });
});
