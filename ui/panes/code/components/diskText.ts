// The disk's text put into a code pane's tab: followed by a clean tab when
// its file changes, or taken on purpose over the tab's edits ("reload").

import { invoke, listen } from '../../../ipc';
import type { PushToast } from '../../../base/model/toasts';
import { monaco } from '../../monaco/monacoSetup';
import { followDisk, type DiskText } from '../model/diskFollow';
import { notUtf8Notice, type FileContent } from './codeActions';
import { nameOfPath } from '../model/paths';
import type { EditorPanes } from './codeState';

// Only the part that differs is replaced, so the cursor and the scroll stay
// where they were wherever the text around them did not change.
export function replaceText(model: monaco.editor.ITextModel, text: string): void {
  const old = model.getValue();
  if (old === text) return;
  let start = 0;
  while (start < old.length && start < text.length && old[start] === text[start]) start++;
  let end = 0;
  while (end < old.length - start && end < text.length - start && old[old.length - 1 - end] === text[text.length - 1 - end]) end++;
  const range = monaco.Range.fromPositions(model.getPositionAt(start), model.getPositionAt(old.length - end));
  model.pushEditOperations([], [{ range, text: text.slice(start, text.length - end) }], () => null);
}

export async function readDiskText(path: string): Promise<DiskText | null> {
  try {
    const file = await invoke<FileContent>('editor_read_file', { path });
    if (file.binary || file.too_large || !file.stamp) return null;
    return { text: file.text, stamp: file.stamp, notUtf8: file.invalid_utf8 };
  } catch {
    return null;
  }
}

// The tab now holds the disk's text, and that text counts as saved. Text
// that is not all UTF-8 makes the tab read-only, as opening it does.
export function takeDiskText(panes: EditorPanes, pushToast: PushToast, blockId: string, path: string, disk: DiskText): void {
  const wasNotUtf8 = panes.sessions.sessionOf(blockId).tabs.find((t) => t.path === path)?.notUtf8 ?? false;
  const model = panes.sessions.modelOf(blockId, path);
  if (model && !model.isDisposed()) {
    replaceText(model, disk.text);
    panes.sessions.markSaved(blockId, path);
  }
  panes.sessions.setStamp(blockId, path, disk.stamp,
    { readOnly: disk.notUtf8, notUtf8: disk.notUtf8, ...(model ? {} : { content: disk.text }) });
  if (disk.notUtf8 && !wasNotUtf8) pushToast(notUtf8Notice(nameOfPath(path)), 'info');
}

const following = new WeakSet<EditorPanes>();

// Started by the first code pane of the page, once.
export function startFollowingDisk(panes: EditorPanes, pushToast: PushToast): void {
  if (following.has(panes)) return;
  following.add(panes);
  followDisk({
    sessions: panes.sessions,
    read: readDiskText,
    apply: (blockId, path, disk) => takeDiskText(panes, pushToast, blockId, path, disk),
    watch: (paths) => void invoke('editor_watch_files', { paths }).catch(() => {}),
    onChanged: (handler) => void listen<{ path: string }>('editor:file-changed', (e) => handler(e.payload.path)).catch(() => {}),
  });
}
