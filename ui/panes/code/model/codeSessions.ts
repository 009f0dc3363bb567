// What a code pane has open, kept by block id outside its component, so a
// move, a drop or a magnify (each remounts the pane) keeps tabs, models and
// unsaved edits. The reactive part (tabs, current path, unsaved paths) is a
// store; the editor models and their saved version markers sit beside it.
// A block's session goes when the block leaves every workspace.

import { createStore, type StoreApi } from 'zustand/vanilla';
import { currentAfterClose, type DiskStamp, type EditorTab } from './tabs';

// The part of an editor model this needs: the alternative version id
// returns to an earlier value when edits are undone back to it.
export interface VersionedModel {
  getAlternativeVersionId(): number;
  dispose(): void;
}

export interface CodeSession {
  tabs: EditorTab[];
  current: string | null;
  unsaved: string[];
}

export interface CodeSessionsState {
  sessions: Record<string, CodeSession>;
}

const EMPTY: CodeSession = { tabs: [], current: null, unsaved: [] };

interface ModelEntry<M> { model: M; savedVersion: number | null }

export interface CodeSessions<M extends VersionedModel = VersionedModel> {
  store: StoreApi<CodeSessionsState>;
  sessionOf(blockId: string): CodeSession;
  setCurrent(blockId: string, path: string | null): void;
  // Adds a tab unless one for its path is open; the path becomes current.
  openTab(blockId: string, tab: EditorTab): void;
  closeTab(blockId: string, path: string): void;
  // The whole file for a tab that showed only its first lines; nothing
  // when that tab was closed meanwhile.
  completeTab(blockId: string, path: string, whole: Pick<EditorTab, 'content' | 'readOnly' | 'notUtf8' | 'stamp'>): void;
  // The tab now stands for what the disk holds under this stamp (and, for a
  // tab no editor has shown yet, starts from `content`; `readOnly`/`notUtf8`
  // follow a file that became or stopped being UTF-8).
  setStamp(blockId: string, path: string, stamp: DiskStamp | null, more?: Partial<Pick<EditorTab, 'content' | 'readOnly' | 'notUtf8'>>): void;
  // Every open tab, over all panes.
  openTabs(): { blockId: string; tab: EditorTab }[];
  modelOf(blockId: string, path: string): M | undefined;
  // An editor shows this model for the path: the first version seen is the
  // saved one.
  trackModel(blockId: string, path: string, model: M): void;
  // After every edit: unsaved exactly when the version differs from the saved one.
  contentChanged(blockId: string, path: string): void;
  // The file now holds the text of `version` (the model's current one when
  // not given).
  markSaved(blockId: string, path: string, version?: number): void;
  isUnsaved(blockId: string, path: string): boolean;
  blockIds(): string[];
  dispose(blockId: string): void;
}

export function createCodeSessions<M extends VersionedModel = VersionedModel>(): CodeSessions<M> {
  const store = createStore<CodeSessionsState>()(() => ({ sessions: {} }));
  const models = new Map<string, Map<string, ModelEntry<M>>>();

  const sessionOf = (blockId: string) => store.getState().sessions[blockId] ?? EMPTY;
  const update = (blockId: string, change: (s: CodeSession) => CodeSession) =>
    store.setState((state) => ({ sessions: { ...state.sessions, [blockId]: change(state.sessions[blockId] ?? EMPTY) } }));
  const entriesOf = (blockId: string) => {
    let entries = models.get(blockId);
    if (!entries) models.set(blockId, (entries = new Map()));
    return entries;
  };
  const setUnsaved = (blockId: string, path: string, unsaved: boolean) => {
    const has = sessionOf(blockId).unsaved.includes(path);
    if (has === unsaved) return;
    update(blockId, (s) => ({ ...s, unsaved: unsaved ? [...s.unsaved, path] : s.unsaved.filter((p) => p !== path) }));
  };

  return {
    store,
    sessionOf,
    setCurrent(blockId, path) {
      if (sessionOf(blockId).current === path && store.getState().sessions[blockId]) return;
      update(blockId, (s) => ({ ...s, current: path }));
    },
    openTab(blockId, tab) {
      update(blockId, (s) => ({
        ...s,
        tabs: s.tabs.some((t) => t.path === tab.path) ? s.tabs : [...s.tabs, tab],
        current: tab.path,
      }));
    },
    closeTab(blockId, path) {
      const entry = models.get(blockId)?.get(path);
      entry?.model.dispose();
      models.get(blockId)?.delete(path);
      update(blockId, (s) => ({
        tabs: s.tabs.filter((t) => t.path !== path),
        current: currentAfterClose(s.tabs, path, s.current),
        unsaved: s.unsaved.filter((p) => p !== path),
      }));
    },
    completeTab(blockId, path, whole) {
      if (!sessionOf(blockId).tabs.some((t) => t.path === path && t.partial)) return;
      update(blockId, (s) => ({
        ...s,
        tabs: s.tabs.map((t) => (t.path === path ? { ...t, ...whole, partial: false } : t)),
      }));
    },
    setStamp(blockId, path, stamp, more = {}) {
      if (!sessionOf(blockId).tabs.some((t) => t.path === path)) return;
      update(blockId, (s) => ({
        ...s,
        tabs: s.tabs.map((t) => (t.path === path ? { ...t, stamp, ...more } : t)),
      }));
    },
    openTabs: () => Object.entries(store.getState().sessions).flatMap(([blockId, s]) => s.tabs.map((tab) => ({ blockId, tab }))),
    modelOf: (blockId, path) => models.get(blockId)?.get(path)?.model,
    trackModel(blockId, path, model) {
      const entries = entriesOf(blockId);
      const entry = entries.get(path);
      if (entry && entry.model === model) return;
      entries.set(path, { model, savedVersion: entry?.savedVersion ?? model.getAlternativeVersionId() });
    },
    contentChanged(blockId, path) {
      const entry = models.get(blockId)?.get(path);
      if (!entry) return;
      setUnsaved(blockId, path, entry.model.getAlternativeVersionId() !== entry.savedVersion);
    },
    markSaved(blockId, path, version) {
      const entry = models.get(blockId)?.get(path);
      if (!entry) return setUnsaved(blockId, path, false);
      entry.savedVersion = version ?? entry.model.getAlternativeVersionId();
      setUnsaved(blockId, path, entry.model.getAlternativeVersionId() !== entry.savedVersion);
    },
    isUnsaved: (blockId, path) => sessionOf(blockId).unsaved.includes(path),
    blockIds: () => Object.keys(store.getState().sessions),
    dispose(blockId) {
      for (const entry of models.get(blockId)?.values() ?? []) entry.model.dispose();
      models.delete(blockId);
      if (!store.getState().sessions[blockId]) return;
      store.setState((state) => {
        const { [blockId]: _gone, ...rest } = state.sessions;
        return { sessions: rest };
      });
    },
  };
}
