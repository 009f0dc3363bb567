// The capture flow's actions in the running program: sending a capture's path to
// a chosen terminal, and a terminal's image paste (confirmed first unless
// the setting is off).

import { invoke } from '../../ipc';
import { typeIntoSession } from '../../panes/terminal/model/startQueue';
import { pushToast } from '../../base/model/toasts';
import { settingsStore, workspaceStore } from '../../state/stores';
import { focusTerminal, sessionProgramOf } from '../../base/model/terminalRegistry';
import { quoteForShell, shellFamilyOf } from '../../base/model/shellQuoting';
import { captureStore, pasteImageStore, type Capture } from '../model/captureStore';
import { setPasteImageHandler } from '../model/pasteImageHandler';
import { typePath, typePathWhenReady, type Typed, type TypingDeps } from '../model/typePath';

export const typingDeps: TypingDeps = {
  workspaces: workspaceStore,
  write: typeIntoSession,
  quoteFor(blockId) {
    const program = sessionProgramOf(blockId);
    return program && shellFamilyOf(program) === 'powershell' ? (p) => quoteForShell(p, 'powershell') : undefined;
  },
};

const UNTYPEABLE = 'Path holds control characters — not typed';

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
