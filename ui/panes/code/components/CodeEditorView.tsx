// The Monaco editor of a code pane: one editor per mounted pane, one model
// per open file kept in the pane's session (so a remount finds its edits),
// the file's scroll position kept per tab, and the cursor reported for the
// status line.

import { useEffect, useRef } from 'react';
import { defineZarnInk, monaco, ZARN_INK } from '../../monaco/monacoSetup';
import type { EditorTab } from '../model/tabs';
import { viewKey } from '../model/codePanes';
import type { EditorPanes } from './codeState';

export interface EditorHandle { editor: monaco.editor.IStandaloneCodeEditor | null }

interface Props {
  panes: EditorPanes;
  blockId: string;
  tab: EditorTab;
  focusOnMount: boolean;
  handle: EditorHandle;
  onCursor(line: number, column: number): void;
}

const OPTIONS: monaco.editor.IStandaloneEditorConstructionOptions = {
  theme: ZARN_INK,
  fontFamily: "'JetBrains Mono','Cascadia Code',Consolas,monospace",
  fontSize: 13,
  lineHeight: 1.5,
  minimap: { enabled: true },
  smoothScrolling: true,
  cursorBlinking: 'smooth',
  renderWhitespace: 'selection',
  bracketPairColorization: { enabled: true },
  guides: { bracketPairs: true, indentation: true },
  scrollBeyondLastLine: false,
  automaticLayout: true,
  fixedOverflowWidgets: true,
  tabSize: 2,
  padding: { top: 8 },
};

// Models are named per pane, so two panes on the same file edit separately.
const modelUri = (blockId: string, path: string) => monaco.Uri.from({ scheme: 'zarn-code', authority: blockId, path: path.startsWith('/') ? path : `/${path}` });

// Models made from a tab's first lines, until the whole file replaces them.
const partialModels = new WeakSet<monaco.editor.ITextModel>();

function modelFor({ sessions: codeSessions }: EditorPanes, blockId: string, tab: EditorTab): monaco.editor.ITextModel {
  const kept = codeSessions.modelOf(blockId, tab.path);
  if (kept && !kept.isDisposed()) {
    if (!tab.partial && partialModels.delete(kept)) {
      // The whole file is the saved text: the swap is no edit to undo or save.
      kept.setValue(tab.content);
      codeSessions.markSaved(blockId, tab.path);
    }
    return kept;
  }
  const model = monaco.editor.createModel(tab.content, tab.language, modelUri(blockId, tab.path));
  if (tab.partial) partialModels.add(model);
  model.updateOptions({ tabSize: 2, insertSpaces: true });
  model.onDidChangeContent(() => codeSessions.contentChanged(blockId, tab.path));
  return model;
}

export function CodeEditorView({ panes, blockId, tab, focusOnMount, handle, onCursor }: Props) {
  const { sessions: codeSessions, viewStates } = panes;
  const host = useRef<HTMLDivElement>(null);
  const editorRef = useRef<monaco.editor.IStandaloneCodeEditor | null>(null);
  const shown = useRef<string | null>(null);
  const cursor = useRef(onCursor);
  cursor.current = onCursor;

  useEffect(() => {
    defineZarnInk();
    const editor = monaco.editor.create(host.current!, { ...OPTIONS, model: null });
    editorRef.current = editor;
    handle.editor = editor;
    const moved = editor.onDidChangeCursorPosition((e) => cursor.current(e.position.lineNumber, e.position.column));
    if (focusOnMount) editor.focus();
    return () => {
      if (shown.current) viewStates.set(viewKey(blockId, shown.current), editor.saveViewState());
      moved.dispose();
      // The models stay with the session; only the view goes.
      editor.setModel(null);
      editor.dispose();
      if (handle.editor === editor) handle.editor = null;
      editorRef.current = null;
    };
    // The editor lives as long as the mount; tabs swap its model.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [blockId]);

  useEffect(() => {
    const editor = editorRef.current;
    if (!editor) return;
    if (shown.current && shown.current !== tab.path) viewStates.set(viewKey(blockId, shown.current), editor.saveViewState());
    const model = modelFor(panes, blockId, tab);
    if (editor.getModel() !== model) editor.setModel(model);
    codeSessions.trackModel(blockId, tab.path, model);
    editor.updateOptions({ readOnly: tab.readOnly });
    const view = viewStates.get(viewKey(blockId, tab.path));
    if (view && shown.current !== tab.path) editor.restoreViewState(view);
    shown.current = tab.path;
    const at = editor.getPosition();
    cursor.current(at?.lineNumber ?? 1, at?.column ?? 1);
  }, [panes, codeSessions, viewStates, blockId, tab]);

  return <div ref={host} className="zarn-code-editor" data-path={tab.path} />;
}
