// What a code pane asks of the file commands: opening a file into a tab,
// saving the current one, and creating, renaming and deleting entries. Each
// outcome the user caused ends in a notification.

import { errorText, invoke } from '../../../ipc';
import type { PushToast } from '../../../base/model/toasts';
import { languageOfPath, nameOfPath, withoutVerbatimPrefix } from '../model/paths';
import type { CodeSessions } from '../model/codeSessions';
import type { DiskStamp, EditorTab } from '../model/tabs';

export interface FileContent {
  path: string;
  text: string;
  invalid_utf8: boolean;
  binary: boolean;
  too_large: boolean;
  partial: boolean;
  size: number;
  stamp: DiskStamp | null;
}

// Told when a tab comes to show a not-UTF-8 file: opened, followed or reloaded.
export const notUtf8Notice = (name: string) => `${name} is not UTF-8 text: it opens read-only, so no save can change its bytes`;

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

// What a whole read makes of a tab. Text that is not all UTF-8 is shown as
// read, but never written back: it lost the bytes it could not hold.
const wholeTab = (file: FileContent): Pick<EditorTab, 'content' | 'readOnly' | 'notUtf8' | 'stamp'> => ({
  content: shownText(file),
  readOnly: file.binary || file.too_large || file.invalid_utf8,
  ...(file.invalid_utf8 && !file.binary && !file.too_large ? { notUtf8: true } : {}),
  stamp: file.stamp,
});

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
  const isOpen = codeSessions.sessionOf(blockId).tabs.some((t) => t.path === path);
  // Its text shows, so the notice that it is read-only comes apart from it.
  const tellNotUtf8 = (whole: FileContent) => {
    if (!isOpen && wholeTab(whole).notUtf8) pushToast(notUtf8Notice(tab.name), 'info');
  };
  if (!file.partial || file.binary) {
    codeSessions.openTab(blockId, { ...tab, ...wholeTab(file) });
    tellNotUtf8(file);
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
  codeSessions.completeTab(blockId, path, wholeTab(file));
  tellNotUtf8(file);
}

export interface SaveTarget {
  path: string;
  readOnly: boolean;
  // The stamp of what the tab last read or wrote; none: written unchecked.
  stamp: DiskStamp | null | undefined;
  text(): string;
  version(): number;
}

// Another program changed or deleted the file since the tab read it.
export type DiskConflict = 'changed' | 'deleted';
// What the user makes of it: write anyway, take the disk's text (losing the
// tab's edits), or leave both as they are.
export type ConflictChoice = 'overwrite' | 'reload' | 'keep';

export function conflictOf(error: string): DiskConflict | null {
  if (error.startsWith('changed on disk: ')) return 'changed';
  if (error.startsWith('deleted on disk: ')) return 'deleted';
  return null;
}

export interface SaveQuestions {
  ask(conflict: DiskConflict, name: string): Promise<ConflictChoice>;
  // Replaces the tab's text with the file's, edits and all.
  reload(): Promise<void>;
}

// A read-only tab shows a notice (or text that lost bytes) in place of the
// file: writing it would replace the real file with it, so it is never written.
export async function saveFile(codeSessions: CodeSessions, pushToast: PushToast, blockId: string, target: SaveTarget,
  questions: SaveQuestions): Promise<void> {
  const name = nameOfPath(target.path);
  if (target.readOnly) {
    pushToast(`${name} is open read-only and was not saved`, 'info');
    return;
  }
  // The check and the write are one native step: nothing written between
  // them is lost.
  const write = async (overwrite: boolean) => {
    // The version the written text has: edits typed while the write runs stay unsaved.
    const version = target.version();
    const args = target.stamp
      ? { path: target.path, contents: target.text(), expected: target.stamp, ...(overwrite ? { overwrite: true } : {}) }
      : { path: target.path, contents: target.text() };
    const stamp = await invoke<DiskStamp | null>('editor_write_file', args);
    codeSessions.markSaved(blockId, target.path, version);
    if (stamp) codeSessions.setStamp(blockId, target.path, stamp);
    pushToast(`Saved ${name}`, 'success');
  };
  let conflict: DiskConflict | null;
  try {
    return await write(false);
  } catch (e) {
    conflict = conflictOf(errorText(e));
    if (!conflict) return void pushToast(`Save failed: ${errorText(e)}`, 'error');
  }
  const choice = await questions.ask(conflict, name);
  if (choice === 'keep') return;
  if (choice === 'reload') return questions.reload();
  try {
    await write(true);
  } catch (e) {
    pushToast(`Save failed: ${errorText(e)}`, 'error');
  }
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
