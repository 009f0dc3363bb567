import { describe, expect, it } from 'vitest';
import { createCodeSessions, type VersionedModel } from './codeSessions';
import type { EditorTab } from './tabs';

// An editor model as far as version markers go: edits raise the version,
// undo returns to the version before the edit.
class FakeModel implements VersionedModel {
  history = [1];
  next = 2;
  disposed = false;
  getAlternativeVersionId = () => this.history[this.history.length - 1]!;
  edit() { this.history.push(this.next++); }
  undo() { if (this.history.length > 1) this.history.pop(); }
  dispose() { this.disposed = true; }
}

const tab = (path: string, readOnly = false): EditorTab => ({ path, name: path.slice(1), language: 'plaintext', content: '', readOnly });

describe('code sessions', () => {
  it('an edit marks the file unsaved, and undoing back to the saved text clears the mark', () => {
    const sessions = createCodeSessions<FakeModel>();
    const model = new FakeModel();
    sessions.openTab('b', tab('/a'));
    sessions.trackModel('b', '/a', model);
    model.edit();
    sessions.contentChanged('b', '/a');
    expect(sessions.isUnsaved('b', '/a')).toBe(true);
    model.undo();
    sessions.contentChanged('b', '/a');
    expect(sessions.isUnsaved('b', '/a')).toBe(false);

    // After a save, the saved text is the new reference: undo makes it unsaved.
    model.edit();
    sessions.markSaved('b', '/a');
    expect(sessions.isUnsaved('b', '/a')).toBe(false);
    model.undo();
    sessions.contentChanged('b', '/a');
    expect(sessions.isUnsaved('b', '/a')).toBe(true);
  });

  it('an edit typed while a save runs stays unsaved', () => {
    const sessions = createCodeSessions<FakeModel>();
    const model = new FakeModel();
    sessions.openTab('b', tab('/a'));
    sessions.trackModel('b', '/a', model);
    model.edit();
    const written = model.getAlternativeVersionId();
    model.edit();
    sessions.markSaved('b', '/a', written);
    expect(sessions.isUnsaved('b', '/a')).toBe(true);
  });

  it('a remounted editor showing the same model keeps the saved marker', () => {
    const sessions = createCodeSessions<FakeModel>();
    const model = new FakeModel();
    sessions.openTab('b', tab('/a'));
    sessions.trackModel('b', '/a', model);
    model.edit();
    sessions.contentChanged('b', '/a');
    sessions.trackModel('b', '/a', model);
    sessions.contentChanged('b', '/a');
    expect(sessions.isUnsaved('b', '/a')).toBe(true);
  });

  it.each([
    ['the middle current tab: the one to its right', '/2', '/2', '/3'],
    ['the last current tab: the one to its left', '/3', '/3', '/2'],
    ['a tab that is not current: the current one stays', '/1', '/3', '/3'],
  ])('closing %s', (_what, closed, current, expected) => {
    const sessions = createCodeSessions<FakeModel>();
    for (const p of ['/1', '/2', '/3']) sessions.openTab('b', tab(p));
    sessions.setCurrent('b', current);
    sessions.closeTab('b', closed);
    expect(sessions.sessionOf('b').current).toBe(expected);
    expect(sessions.sessionOf('b').tabs.map((t) => t.path)).toEqual(['/1', '/2', '/3'].filter((p) => p !== closed));
  });

  it('closing a tab disposes its model and forgets its mark; the only tab leaves none current', () => {
    const sessions = createCodeSessions<FakeModel>();
    const model = new FakeModel();
    sessions.openTab('b', tab('/a'));
    sessions.trackModel('b', '/a', model);
    model.edit();
    sessions.contentChanged('b', '/a');
    sessions.closeTab('b', '/a');
    expect(model.disposed).toBe(true);
    expect(sessions.sessionOf('b')).toEqual({ tabs: [], current: null, unsaved: [] });
    // Reopened, the file starts from a new model's version.
    const again = new FakeModel();
    sessions.openTab('b', tab('/a'));
    sessions.trackModel('b', '/a', again);
    sessions.contentChanged('b', '/a');
    expect(sessions.isUnsaved('b', '/a')).toBe(false);
  });

  it('opening an open path keeps its tab; disposing a block drops only its own models', () => {
    const sessions = createCodeSessions<FakeModel>();
    const mine = new FakeModel();
    const other = new FakeModel();
    sessions.openTab('b', { ...tab('/a'), content: 'first' });
    sessions.openTab('b', { ...tab('/a'), content: 'second' });
    expect(sessions.sessionOf('b').tabs.map((t) => t.content)).toEqual(['first']);
    sessions.trackModel('b', '/a', mine);
    sessions.openTab('c', tab('/a'));
    sessions.trackModel('c', '/a', other);
    sessions.dispose('b');
    expect([mine.disposed, other.disposed]).toEqual([true, false]);
    expect(sessions.blockIds()).toEqual(['c']);
  });

  it('the whole file completes a tab opened with its first lines, and nothing else', () => {
    const sessions = createCodeSessions<FakeModel>();
    sessions.openTab('b', { ...tab('/big', true), content: 'head', partial: true });
    sessions.openTab('b', { ...tab('/small'), content: 'small' });
    sessions.completeTab('b', '/small', { content: 'other', readOnly: true });
    sessions.completeTab('b', '/big', { content: 'whole', readOnly: false });
    expect(sessions.sessionOf('b').tabs).toEqual([
      { ...tab('/big'), content: 'whole', partial: false },
      { ...tab('/small'), content: 'small' },
    ]);
    sessions.openTab('b', { ...tab('/late', true), content: 'head', partial: true });
    sessions.closeTab('b', '/late');
    sessions.completeTab('b', '/late', { content: 'whole', readOnly: false });
    expect(sessions.sessionOf('b').tabs.map((t) => t.path)).toEqual(['/big', '/small']);
  });
});
