// The status line under a code pane's editor.

import type { EditorTab } from '../model/tabs';

interface Props {
  tab: EditorTab | null;
  cursor: { line: number; column: number };
  unsaved: boolean;
}

export function StatusLine({ tab, cursor, unsaved }: Props) {
  if (!tab) return <div className="zarn-code-status">ready</div>;
  return (
    <div className="zarn-code-status">
      <span className="zarn-code-status-path" title={tab.path}>{tab.path}</span>
      <span>Ln {cursor.line}, Col {cursor.column}</span>
      <span>{tab.language.toUpperCase()}</span>
      {tab.notUtf8
        ? <span className="zarn-code-not-utf8" title="The file holds bytes that are not UTF-8: it is shown read-only, so saving cannot change them">NOT UTF-8 · READ-ONLY</span>
        : <span>UTF-8</span>}
      <span>Spaces: 2</span>
      {tab.partial
        ? <span className="zarn-code-loading" title="Reading the rest of the file; it takes edits once it is in">⋯ LOADING</span>
        : unsaved
        ? <span className="zarn-code-unsaved" title="Unsaved changes — Ctrl+S to save">● UNSAVED</span>
        : <span className="zarn-code-saved" title="Saved">✓ SAVED</span>}
    </div>
  );
}
