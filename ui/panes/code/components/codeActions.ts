// What a code pane asks of the file commands: opening a file into a tab,
// saving the current one, and creating, renaming and deleting entries. Each
// outcome the user caused ends in a notification.

import { errorText, invoke } from '../../../ipc';
import type { PushToast } from '../../../base/model/toasts';
import { languageOfPath, nameOfPath, withoutVerbatimPrefix } from '../model/paths';
import type { CodeSessions } from '../model/codeSessions';

interface FileContent { path: string; text: string; binary: boolean; too_large: boolean; partial: boolean; size: number }

export const TOO_LARGE_NOTICE = '// File too large to open in the editor.';
export const BINARY_NOTICE = '// Binary file — not shown.';

// A file longer than this shows its first lines at once, read-only, while
// the rest is read: a large file's transfer takes far longer than drawing
// a screenful.
export const FIRST_LINES_BYTES = 64 * 1024;

const afterNextPaint = () => new Promise<void>((resolve) => {
  if (typeof requestAnimationFrame !== 'function') return resolve();
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0)));
});

const shownText = (file: FileContent) => (file.too_large ? TOO_LARGE_NOTICE : file.binary ? BINARY_NOTICE : file.text);

export async function openFile(codeSessions: CodeSessions, pushToast: PushToast, blockId: string, rawPath: string): Promise<void> {
  const path = withoutVerbatimPrefix(rawPath);
  codeSessions.setCurrent(blockId, path);
  const failed = (e: unknown) => pushToast(`Couldn't open ${nameOfPath(path)}: ${errorText(e)}`, 'error');
  let file: FileContent;
  try {
    file = await invoke<FileContent>('editor_read_file', { path, head: FIRST_LINES_BYTES });
  } catch (e) {
    failed(e);
    return;
  }
  const tab = { path, name: nameOfPath(path), language: languageOfPath(path) };
  if (!file.partial || file.binary) {
    codeSessions.openTab(blockId, { ...tab, content: shownText(file), readOnly: file.binary || file.too_large });
    return;
  }
  codeSessions.openTab(blockId, { ...tab, content: file.text, readOnly: true, partial: true });
  // The rest is asked for once the first lines are drawn (two frames on): its arrival holds
  // the page for a while, and would otherwise come before them.
  await afterNextPaint();
  try {
    file = await invoke<FileContent>('editor_read_file', { path });
  } catch (e) {
    codeSessions.closeTab(blockId, path);
    failed(e);
    return;
  }
  codeSessions.completeTab(blockId, path, { content: shownText(file), readOnly: file.binary || file.too_large });
}

export interface SaveTarget {
  path: string;
  readOnly: boolean;
  text(): string;
  version(): number;
}

// A read-only tab shows a notice in place of the file: writing it would
// replace the real file with the notice, so it is never written.
export async function saveFile(codeSessions: CodeSessions, pushToast: PushToast, blockId: string, target: SaveTarget): Promise<void> {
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
export async function createEntry(pushToast: PushToast, path: string, isDir: boolean): Promise<boolean> {
  try {
    await invoke('editor_create_entry', { path, isDir });
    return true;
  } catch (e) {
    pushToast(errorText(e), 'error');
    return false;
  }
}

export async function renameEntry(pushToast: PushToast, from: string, to: string): Promise<boolean> {
  try {
    await invoke('editor_rename', { from, to });
    return true;
  } catch (e) {
    pushToast(errorText(e), 'error');
    return false;
  }
}

export async function deleteEntry(pushToast: PushToast, path: string): Promise<boolean> {
  try {
    await invoke('editor_delete', { path });
    return true;
  } catch (e) {
    pushToast(errorText(e), 'error');
    return false;
  }
}
