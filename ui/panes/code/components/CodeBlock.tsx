// The code pane: explorer on the left, tabs, the editor and the status line
// on the right. Its folder and current file live in the block; its tabs,
// models and unsaved edits in the program's session kept by block id.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { open } from '../../../ipc';
import { useSlice } from '../../../base/components/useSlice';
import { useProgram } from '../../../state/programContext';
import { matchesShortcut } from '../../../theme/model/shortcuts';
import type { PaneBodyProps } from '../../../workspace/components/paneSlots';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';
import { openFile, saveFile, type ConflictChoice, type DiskConflict } from './codeActions';
import { DiskChangePrompt } from './DiskChangePrompt';
import { readDiskText, startFollowingDisk, takeDiskText } from './diskText';
import { nameOfPath } from '../model/paths';
import { unsavedQuestion } from '../model/codePanes';
import { useCodePanes } from './codeState';
import { CodeEditorView, type EditorHandle } from './CodeEditorView';
import { Explorer } from './Explorer';
import { homeFolder, knownHomeFolder } from './homeFolder';
import { EditorTabs } from './EditorTabs';
import { StatusLine } from './StatusLine';
import './code.css';

// Asked while the pane's code loads, before a pane needs it.
void homeFolder();

const clampWidth = (w: number) => Math.min(480, Math.max(160, w));

export default function CodeBlock({ block, active }: PaneBodyProps) {
  const { shortcutStore, activeFileStore, pushToast } = useProgram();
  const { workspaces } = useWorkspaceEnv();
  const codePanes = useCodePanes();
  const codeSessions = codePanes.sessions;
  useEffect(() => codePanes.disposeSessionsOfLeftBlocks(workspaces), [codePanes, workspaces]);
  useEffect(() => startFollowingDisk(codePanes, pushToast), [codePanes, pushToast]);
  const blockId = block.id;
  const session = useSlice(codeSessions.store, (s) => s.sessions[blockId]);
  const tabs = session?.tabs ?? [];
  const current = session?.current ?? null;
  const unsaved = session?.unsaved ?? [];
  const tab = tabs.find((t) => t.path === current) ?? null;
  const [width, setWidth] = useState(230);
  const [cursor, setCursor] = useState({ line: 1, column: 1 });
  const handle = useMemo<EditorHandle>(() => ({ editor: null }), []);
  // The question open over a save, with the answer it waits for.
  const [question, setQuestion] = useState<{ conflict: DiskConflict; name: string; answer(choice: ConflictChoice): void } | null>(null);

  // No folder yet: the home folder becomes the root (a failure leaves the
  // tree loading). Known already, it shows from the first render.
  const root = block.rootPath ?? knownHomeFolder();
  const hasFolder = Boolean(block.rootPath);
  useEffect(() => {
    if (hasFolder) return;
    let live = true;
    void homeFolder().then((home) => {
      if (live && home) workspaces.getState().updateBlock(blockId, { rootPath: home });
    });
    return () => { live = false; };
  }, [hasFolder, blockId, workspaces]);

  // First mount of this block in the page: its remembered file opens.
  useEffect(() => {
    if (codeSessions.store.getState().sessions[blockId]) return;
    codeSessions.setCurrent(blockId, null);
    if (block.filePath) void openFile(codeSessions, pushToast, blockId, block.filePath);
    // Only once per block.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [blockId]);

  useEffect(() => {
    if (current && current !== block.filePath) workspaces.getState().updateBlock(blockId, { filePath: current });
  }, [current, block.filePath, blockId, workspaces]);

  useEffect(() => {
    if (active && tab) activeFileStore.getState().setActiveFile({ blockId, path: tab.path, language: tab.language });
  }, [active, tab, blockId, activeFileStore]);
  useEffect(() => () => activeFileStore.getState().clearForBlock(blockId), [blockId, activeFileStore]);

  const tabRef = useRef(tab);
  tabRef.current = tab;
  const save = useCallback(() => {
    const editor = handle.editor;
    const shown = tabRef.current;
    const model = editor?.getModel();
    if (!editor || !shown || !model) return;
    const path = shown.path;
    void saveFile(codeSessions, pushToast, blockId, {
      path, readOnly: shown.readOnly, stamp: shown.stamp, text: () => model.getValue(), version: () => model.getAlternativeVersionId(),
    }, {
      ask: (conflict, name) => new Promise<ConflictChoice>((resolve) => {
        setQuestion({ conflict, name, answer: (choice) => { setQuestion(null); handle.editor?.focus(); resolve(choice); } });
      }),
      reload: async () => {
        const disk = await readDiskText(path);
        if (!disk) return void pushToast(`Couldn't reload ${nameOfPath(path)}: it is no longer a text file the editor can show`, 'error');
        takeDiskText(codePanes, pushToast, blockId, path, disk);
        pushToast(`Reloaded ${nameOfPath(path)} from disk`, 'info');
      },
    });
  }, [blockId, handle, pushToast, codeSessions, codePanes]);

  // Only the pane whose editor has the keyboard saves; the key goes no further.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!handle.editor?.hasTextFocus()) return;
      if (!matchesShortcut('editor.save', e, shortcutStore.getState().overrides)) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      save();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [handle, save]);

  const onOpenFile = useCallback((path: string) => void openFile(codeSessions, pushToast, blockId, path), [blockId, pushToast, codeSessions]);
  const onOpenFolder = useCallback(() => {
    open({ directory: true, multiple: false }).then((chosen) => {
      if (typeof chosen === 'string' && chosen) workspaces.getState().updateBlock(blockId, { rootPath: chosen });
    }, () => {});
  }, [blockId, workspaces]);

  const onCloseTab = (path: string) => {
    // Closing a tab throws its edits away: ask first, as for the pane.
    if (codeSessions.isUnsaved(blockId, path) && !window.confirm(unsavedQuestion([path]))) return;
    codeSessions.closeTab(blockId, path);
  };

  const startDrag = (e: React.PointerEvent) => {
    e.preventDefault();
    const startX = e.clientX;
    const startWidth = width;
    const move = (m: PointerEvent) => setWidth(clampWidth(startWidth + m.clientX - startX));
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  return (
    <div className="zarn-code-pane" data-block-id={blockId}>
      <Explorer root={root} width={width} currentPath={current} onOpenFile={onOpenFile} onOpenFolder={onOpenFolder} />
      <div className="zarn-code-splitter" onPointerDown={startDrag} />
      <section className="zarn-code-main">
        <EditorTabs tabs={tabs} current={current} unsaved={unsaved}
          onSelect={(path) => codeSessions.setCurrent(blockId, path)} onClose={onCloseTab} />
        <div className="zarn-code-area">
          {tab
            ? <CodeEditorView panes={codePanes} blockId={blockId} tab={tab} focusOnMount={active} handle={handle}
                onCursor={(line, column) => setCursor({ line, column })} />
            : (
              <div className="zarn-code-empty">
                <div className="zarn-code-empty-title">CODE EDITOR</div>
                <div>Pick a file from the explorer to start.</div>
                <button type="button" className="zarn-code-button" onClick={onOpenFolder}>⌖ Open folder…</button>
              </div>
            )}
        </div>
        <StatusLine tab={tab} cursor={cursor} unsaved={tab ? unsaved.includes(tab.path) : false} />
      </section>
      {question && <DiskChangePrompt conflict={question.conflict} name={question.name} onChoose={question.answer} />}
    </div>
  );
}
