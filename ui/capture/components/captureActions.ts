// The capture flow's actions in the running program: the region-capture
// shortcut, the clipboard image to the picker, sending a capture's path to
// a chosen terminal, and a terminal's image paste (confirmed first unless
// the setting is off).

import { errorText, invoke } from '../../ipc';
import { pushToast } from '../../base/model/toasts';
import { settingsStore, workspaceStore } from '../../state/stores';
import { focusTerminal, sessionProgramOf } from '../../panes/terminal/model/terminalRegistry';
import { quoteForShell, shellFamilyOf } from '../../panes/terminal/model/shellQuoting';
import { captureStore, isCapture, pasteImageStore, type Capture } from '../model/captureStore';
import { setPasteImageHandler } from '../model/pasteImageHandler';
import { typePath, typePathWhenReady, type Typed, type TypingDeps } from '../model/typePath';

export const typingDeps: TypingDeps = {
  workspaces: workspaceStore,
  write: (ptyId, data) => invoke('pty_write', { id: ptyId, data }),
  quoteFor(blockId) {
    const program = sessionProgramOf(blockId);
    return program && shellFamilyOf(program) === 'powershell' ? (p) => quoteForShell(p, 'powershell') : undefined;
  },
};

const UNTYPEABLE = 'Path holds control characters — not typed';

export async function captureScreenRegion(): Promise<void> {
  try {
    const shot = await invoke<Capture>('screenshot_full');
    if (!isCapture(shot)) throw new Error('the capture answered no image');
    captureStore.getState().beginSelect(shot);
  } catch (e) {
    pushToast(`Screenshot failed: ${errorText(e)}`, 'error');
  }
}

export async function pasteClipboardImageToPicker(): Promise<void> {
  try {
    const shot = await invoke<Capture | null>('clipboard_image');
    if (!shot) return void pushToast('No image in the clipboard to paste', 'info');
    captureStore.getState().pick(shot);
  } catch (e) {
    pushToast(`Clipboard paste failed: ${errorText(e)}`, 'error');
  }
}

export function focusPane(blockId: string): void {
  workspaceStore.getState().requestFocus(blockId);
  requestAnimationFrame(() => void focusTerminal(blockId));
}

// The picker's row: the overlay closes whatever the outcome.
export function sendCaptureToPane(shot: Capture, blockId: string): void {
  const typed = typePath(typingDeps, blockId, shot.path);
  captureStore.getState().close();
  if (typed === 'typed') {
    focusPane(blockId);
    pushToast('Image path sent to terminal', 'success');
  } else {
    pushToast(typed === 'untypeable' ? UNTYPEABLE : 'That pane has no live terminal', 'error');
  }
}

const discard = (shot: Capture) => void invoke('capture_discard', { path: shot.path }).catch(() => {});

// Types a pasted image's path once the pane can take it; the capture is
// dropped when it never can.
export function typePastedImage(shot: Capture, blockId: string): void {
  void typePathWhenReady(typingDeps, blockId, shot.path).then((typed: Typed) => {
    if (typed === 'typed') return void pushToast('Image path pasted into terminal', 'success');
    pushToast(typed === 'untypeable' ? UNTYPEABLE : 'Pane is gone — paste cancelled', 'error');
    discard(shot);
  });
}

export function cancelPastedImage(shot: Capture): void {
  discard(shot);
}

// A terminal pane got an image from the clipboard.
setPasteImageHandler((shot, blockId) => {
  if (settingsStore.getState().confirmImagePaste) pasteImageStore.getState().open(shot, blockId);
  else typePastedImage(shot, blockId);
});
