// The code panes' page state: the one question before panes with unsaved
// edits leave, and a block that left every workspace taking its session
// and scroll positions with it.

import { describe, expect, it } from 'vitest';
import { createWorkspaceStore } from '../../../workspace/model/workspaceStore';
import { createCodeSessions, type VersionedModel } from './codeSessions';
import { createCodePanes, unsavedLeaveGuard, viewKey } from './codePanes';

const model = (): VersionedModel & { version: number } => ({
  version: 1, getAlternativeVersionId() { return this.version; }, dispose() {},
});

// Sessions with these files edited and not saved, by block.
function withUnsaved(unsaved: Record<string, string[]>) {
  const sessions = createCodeSessions();
  for (const [blockId, paths] of Object.entries(unsaved)) {
    for (const path of paths) {
      const m = model();
      sessions.openTab(blockId, { path, name: path, language: 'plaintext', content: '', readOnly: false });
      sessions.trackModel(blockId, path, m);
      m.version += 1;
      sessions.contentChanged(blockId, path);
    }
  }
  return sessions;
}

describe('the question before code panes leave', () => {
  it.each([
    ['nothing unsaved in the leaving panes', { a: [], b: ['/x.c'] }, ['a'], null],
    ['edits in two of the leaving panes, in one question', { a: ['/src/x.c'], b: ['/y.h'] }, ['a', 'b'],
      'Unsaved changes in x.c, y.h will be lost. Close anyway?'],
    ['more than three files', { a: ['/1', '/2', '/3', '/4', '/5'] }, ['a'],
      'Unsaved changes in 1, 2, 3 and 2 more will be lost. Close anyway?'],
  ])('%s', (_name, unsaved, leaving, question) => {
    for (const answer of [true, false]) {
      const asked: string[] = [];
      const guard = unsavedLeaveGuard(withUnsaved(unsaved), (q) => (asked.push(q), answer));
      expect(guard(leaving)).toBe(question === null || answer);
      expect(asked).toEqual(question === null ? [] : [question]);
    }
  });
});

describe('code panes of blocks that left', () => {
  it('a block gone from every workspace drops its session and scroll positions; the others keep theirs', () => {
    let n = 0;
    const workspaces = createWorkspaceStore({
      newId: () => `id${++n}`, now: () => 0, stopPane: () => {}, usageEvent: () => {}, clearAllStatus: () => {},
    });
    const panes = createCodePanes();
    const first = workspaces.getState().activeWorkspaceId;
    const kept = workspaces.getState().addRootBlock({ kind: 'code', title: 'kept' });
    const other = workspaces.getState().createWorkspace('other');
    workspaces.getState().setActiveWorkspace(other);
    const gone = workspaces.getState().addRootBlock({ kind: 'code', title: 'gone' });
    for (const id of [kept, gone]) {
      panes.sessions.openTab(id, { path: '/f', name: 'f', language: 'plaintext', content: '', readOnly: false });
      panes.viewStates.set(viewKey(id, '/f'), { top: 1 });
    }
    panes.disposeSessionsOfLeftBlocks(workspaces);
    panes.disposeSessionsOfLeftBlocks(workspaces);

    workspaces.getState().deleteWorkspace(other);
    expect(workspaces.getState().workspaces.map((w) => w.id)).toEqual([first]);
    expect(panes.sessions.blockIds()).toEqual([kept]);
    expect([...panes.viewStates.keys()]).toEqual([viewKey(kept, '/f')]);
  });
});
