// The one Monaco set-up of the page, shared by the code and debugger panes:
// the editor with its languages, its workers made locally from the bundled
// files by label (nothing comes from a loader or the network), and the
// "zarn-ink" theme. Importing this module is what pulls Monaco in, so only
// the lazy pane chunks import it.

import * as monaco from 'monaco-editor';
import EditorWorker from 'monaco-editor/editor/editor.worker?worker';
import JsonWorker from 'monaco-editor/language/json/json.worker?worker';
import CssWorker from 'monaco-editor/language/css/css.worker?worker';
import HtmlWorker from 'monaco-editor/language/html/html.worker?worker';
import TsWorker from 'monaco-editor/language/typescript/ts.worker?worker';
import { workerKindOf, type WorkerKind } from './workerKind';
import './monaco.css';

const WORKERS: Record<WorkerKind, new () => Worker> = {
  json: JsonWorker, css: CssWorker, html: HtmlWorker, typescript: TsWorker, editor: EditorWorker,
};

declare global {
  interface Window { MonacoEnvironment?: monaco.Environment }
}

self.MonacoEnvironment = {
  getWorker: (_workerId: string, label: string) => new WORKERS[workerKindOf(label)](),
};

export const ZARN_INK = 'zarn-ink';

let themeDefined = false;
// Defined once per page, when the first editor mounts.
export function defineZarnInk(): void {
  if (themeDefined) return;
  themeDefined = true;
  monaco.editor.defineTheme(ZARN_INK, {
    base: 'vs-dark',
    inherit: true,
    rules: [
      { token: 'comment', foreground: '5b6577', fontStyle: 'italic' },
      { token: 'keyword', foreground: '22d3ee' },
      { token: 'string', foreground: 'a3e635' },
      { token: 'number', foreground: 'f0abfc' },
      { token: 'type', foreground: '67e8f9' },
      { token: 'function', foreground: 'e879f9' },
    ],
    colors: {
      'editor.background': '#0b0f17',
      'editor.foreground': '#cbd5e1',
      'editorLineNumber.foreground': '#334155',
      'editorLineNumber.activeForeground': '#22d3ee',
      'editor.selectionBackground': '#22d3ee33',
      'editor.lineHighlightBackground': '#11182740',
      'editorCursor.foreground': '#22d3ee',
      'editorIndentGuide.background1': '#1e293b',
      'editorGutter.background': '#0b0f17',
      'minimap.background': '#0b0f17',
    },
  });
}

export { monaco };
