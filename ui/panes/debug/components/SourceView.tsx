// The debugger's read-only source editor: breakpoints as red dots in the
// glyph margin (a click toggles one), the current line as an amber arrow
// with a faint line, revealed in the middle when it changes.

import { useEffect, useRef } from 'react';
import { defineZarnInk, monaco, ZARN_INK } from '../../monaco/monacoSetup';
import { languageOfPath } from '../../code/model/paths';

interface Props {
  path: string;
  content: string;
  breakpoints: readonly number[];
  currentLine: number | null;
  onToggle(line: number): void;
}

export function SourceView({ path, content, breakpoints, currentLine, onToggle }: Props) {
  const host = useRef<HTMLDivElement>(null);
  const editorRef = useRef<monaco.editor.IStandaloneCodeEditor | null>(null);
  const marks = useRef<monaco.editor.IEditorDecorationsCollection | null>(null);
  const here = useRef<monaco.editor.IEditorDecorationsCollection | null>(null);
  const toggle = useRef(onToggle);
  toggle.current = onToggle;

  useEffect(() => {
    defineZarnInk();
    const editor = monaco.editor.create(host.current!, {
      theme: ZARN_INK, readOnly: true, glyphMargin: true, minimap: { enabled: false },
      fontFamily: "'JetBrains Mono','Cascadia Code',Consolas,monospace", fontSize: 12, lineHeight: 1.5,
      renderLineHighlight: 'none', automaticLayout: true, scrollBeyondLastLine: false, fixedOverflowWidgets: true,
    });
    editorRef.current = editor;
    marks.current = editor.createDecorationsCollection();
    here.current = editor.createDecorationsCollection();
    const clicks = editor.onMouseDown((e) => {
      if (e.target.type !== monaco.editor.MouseTargetType.GUTTER_GLYPH_MARGIN) return;
      const line = e.target.position?.lineNumber;
      if (line) toggle.current(line);
    });
    return () => {
      clicks.dispose();
      editor.getModel()?.dispose();
      editor.dispose();
      editorRef.current = null;
    };
  }, []);

  useEffect(() => {
    const editor = editorRef.current;
    if (!editor) return;
    const old = editor.getModel();
    editor.setModel(monaco.editor.createModel(content, languageOfPath(path)));
    old?.dispose();
  }, [path, content]);

  useEffect(() => {
    marks.current?.set(breakpoints.map((line) => ({
      range: new monaco.Range(line, 1, line, 1),
      options: { glyphMarginClassName: 'zarn-bp-glyph', glyphMarginHoverMessage: { value: 'Breakpoint' } },
    })));
  }, [breakpoints, path, content]);

  useEffect(() => {
    const editor = editorRef.current;
    if (!editor) return;
    if (currentLine === null) return void here.current?.clear();
    here.current?.set([{
      range: new monaco.Range(currentLine, 1, currentLine, 1),
      options: { isWholeLine: true, className: 'zarn-debug-line', glyphMarginClassName: 'zarn-debug-arrow' },
    }]);
    editor.revealLineInCenter(currentLine);
  }, [currentLine, path, content]);

  return <div ref={host} className="zarn-debug-source" data-path={path} />;
}
