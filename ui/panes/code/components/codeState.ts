// The code panes' state as the program holds it, with the editor's own
// types: only the code pane's editor puts models and view states in, and
// they are always the editor's.

import { useProgram } from '../../../state/programContext';
import type { CodePanes } from '../model/codePanes';
import type { monaco } from '../../monaco/monacoSetup';

export type EditorPanes = CodePanes<monaco.editor.ITextModel, monaco.editor.ICodeEditorViewState>;

export const useCodePanes = (): EditorPanes => useProgram().codePanes as EditorPanes;
