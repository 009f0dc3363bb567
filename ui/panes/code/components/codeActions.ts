// What a code pane asks of the file commands: opening a file into a tab,
// saving the current one, and creating, renaming and deleting entries. Each
// outcome the user caused ends in a notification.

import { errorText, invoke } from '../../../ipc';
import { pushToast } from '../../../base/model/toasts';
import { languageOfPath, nameOfPath, withoutVerbatimPrefix } from '../model/paths';
import { codeSessions } from './codeState';

interface FileContent { path: string; text: string; binary: boolean; too_large: boolean; size: number }

export const TOO_LARGE_NOTICE = '// File too large to open in the editor.';
export const BINARY_NOTICE = '// Binary file — not shown.';

export async function openFile(blockId: string, rawPath: string): Promise<void> {
  const path = withoutVerbatimPrefix(rawPath);
  codeSessions.setCurrent(blockId, path);
  let file: FileContent;
  try {
    file = await invoke<FileContent>('editor_read_file', { path });
  } catch (e) {
    pushToast(`Couldn't open ${nameOfPath(path)}: ${errorText(e)}`, 'error');
    return;
  }
  const readOnly = file.binary || file.too_large;
  const content = file.too_large ? TOO_LARGE_NOTICE : file.binary ? BINARY_NOTICE : file.text;
  codeSessions.openTab(blockId, { path, name: nameOfPath(path), language: languageOfPath(path), content, readOnly });
}

export interface SaveTarget {
  path: string;
  readOnly: boolean;
  text(): string;
  version(): number;
}

// A read-only tab shows a notice in place of the file: writing it would
// replace the real file with the notice, so it is never written.
export async function saveFile(blockId: string, target: SaveTarget): Promise<void> {
  const name = nameOfPath(target.path);
  if (target.readOnly) {
    pushToast(`${name} is open read-only and was not saved`, 'info');
    return;
  }
  // The version the written text has: edits typed while the write runs
  // stay unsaved.
  const version = target.version();
  try {
    await invoke('editor_write_file', { path: target.path, contents: target.text() });
  } catch (e) {
    pushToast(`Save failed: ${errorText(e)}`, 'error');
    return;
  }
  codeSessions.markSaved(blockId, target.path, version);
  pushToast(`Saved ${name}`, 'success');
}

// Each of these answers true when the listing that shows the entry should
// be read again.
export async function createEntry(path: string, isDir: boolean): Promise<boolean> {
  try {
    await invoke('editor_create_entry', { path, isDir });
    return true;
  } catch (e) {
    pushToast(errorText(e), 'error');
    return false;
  }
}

export async function renameEntry(from: string, to: string): Promise<boolean> {
  try {
    await invoke('editor_rename', { from, to });
    return true;
  } catch (e) {
    pushToast(errorText(e), 'error');
    return false;
  }
}

export async function deleteEntry(path: string): Promise<boolean> {
  try {
    await invoke('editor_delete', { path });
    return true;
  } catch (e) {
    pushToast(errorText(e), 'error');
    return false;
  }
}
