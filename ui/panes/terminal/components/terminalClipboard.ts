// A terminal pane's clipboard: a selection made with the left button is
// copied when it is let go, and a paste types its text into the session, or
// saves the clipboard's image and pastes its path.

import type { Terminal } from '@xterm/xterm';
import { invoke, errorText } from '../../../ipc';
import type { ToastStore } from '../../../base/model/toasts';
import { isCapture, type Capture } from '../../../capture/model/captureStore';

const IMAGE_WAIT_TOAST_MS = 300;
const IMAGE_TOAST_MS = 30_000;

export function copySelectionOnMouseUp(term: Terminal, toasts: ToastStore): (e: MouseEvent) => void {
  const { push: pushToast } = toasts.getState();
  return (e) => {
    if (e.button !== 0) return;
    const text = term.getSelection();
    if (text.trim() === '') return;
    invoke('clipboard_write_text', { text }).then(
      () => void pushToast(`Copied ${text.length} ${text.length === 1 ? 'char' : 'chars'}`, 'success'),
      () => void pushToast('Copy failed', 'error'),
    );
  };
}

export interface PasteTarget {
  blockId: string;
  // Where the paste reports what it waits for and what failed.
  toasts: ToastStore;
  // The session's id once it runs.
  sessionId(): string | null;
  unmounted(): boolean;
  // The pane had input: its output is served first for a while.
  noteInput(): void;
  // Pastes the text into the session, as its program asked (model/paste.ts).
  paste(sessionId: string, text: string): Promise<void>;
  pasteImage(shot: Capture, blockId: string): void;
}

// Ours alone: the widget's own paste handling on the same input and its
// element must not write the text a second time.
export function pasteHandler(target: PasteTarget): (e: ClipboardEvent) => void {
  return (e) => {
    e.preventDefault();
    e.stopImmediatePropagation();
    const text = e.clipboardData?.getData('text/plain') ?? '';
    if (text === '') {
      void pasteImage(target);
      return;
    }
    const id = target.sessionId();
    if (id === null) target.toasts.getState().push('Terminal is still starting — paste again in a moment', 'info');
    else {
      target.noteInput();
      target.paste(id, text).catch((err) => console.error(`paste failed: ${errorText(err)}`));
    }
  };
}

async function pasteImage(target: PasteTarget): Promise<void> {
  const { push: pushToast, dismiss } = target.toasts.getState();
  let waiting: number | null = null;
  const timer = setTimeout(() => { waiting = pushToast('Saving clipboard image…', 'info', IMAGE_TOAST_MS); }, IMAGE_WAIT_TOAST_MS);
  try {
    const capture = await invoke<Capture | null>('clipboard_image');
    if (target.unmounted()) return;
    if (isCapture(capture)) target.pasteImage(capture, target.blockId);
  } catch (err) {
    pushToast(`Couldn't paste image: ${errorText(err)}`, 'error');
  } finally {
    clearTimeout(timer);
    if (waiting !== null) dismiss(waiting);
  }
}
