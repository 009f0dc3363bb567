// The capture flow's actions in the running program: sending a capture's path to
// a chosen terminal, and a terminal's image paste (confirmed first unless
// the setting is off). The program's root makes them from its stores.

import type { StoreApi } from 'zustand/vanilla';
import type { CommandName } from '../../ipc/commands';
import type { PushToast } from '../../base/model/toasts';
import type { TerminalRegistry } from '../../base/model/terminalRegistry';
import { pasteIntoPane } from '../../panes/terminal/model/paste';
import type { WorkspaceState } from '../../workspace/model/workspaceStore';
import type { SettingsState } from '../../settings/model/settingsStore';
import type { SessionTyping } from '../../panes/terminal/model/startQueue';
import type { Capture, CaptureStore, PasteImageStore } from './captureStore';
import { typePath, typePathWhenReady, type Typed, type TypingDeps } from './typePath';

export interface CaptureActionDeps {
  workspaces: StoreApi<WorkspaceState>;
  settings: StoreApi<SettingsState>;
  typing: SessionTyping;
  // The capture being cut or sent, and the pasted images waiting for a yes.
  captureStore: CaptureStore;
  pasteImageStore: PasteImageStore;
  invoke(cmd: CommandName, args?: Record<string, unknown>): Promise<unknown>;
  nextFrame(run: () => void): void;
  pushToast: PushToast;
  // The mounted panes' widgets: to focus a pane and to quote for its shell.
  terminals: TerminalRegistry;
}

export type CaptureActions = ReturnType<typeof createCaptureActions>;

const UNTYPEABLE = 'Path holds control characters — not typed';

const notTypedText = (reason: string): string => `Image path not typed: ${reason}`;

const failureText = (typed: Exclude<Typed, 'typed'>, noTerminal: string): string =>
  typed === 'untypeable' ? UNTYPEABLE : typed === 'no-terminal' ? noTerminal : notTypedText(typed.refused);

export function createCaptureActions({
  workspaces, settings, typing, captureStore, pasteImageStore, invoke, nextFrame, pushToast, terminals,
}: CaptureActionDeps) {
  const typingDeps: TypingDeps = {
    workspaces,
    paste: (blockId, ptyId, text) => pasteIntoPane({ typing, terminals }, blockId, ptyId, text),
    programOf: (blockId) => terminals.programOf(blockId),
  };

  const focusPane = (blockId: string): void => {
    workspaces.getState().requestFocus(blockId);
    nextFrame(() => void terminals.focus(blockId));
  };

  const discard = (shot: Capture) => void invoke('capture_discard', { path: shot.path }).catch(() => {});

  // Types a pasted image's path once the pane can take it; the capture is
  // dropped when it never can.
  const typePastedImage = (shot: Capture, blockId: string): void => {
    void typePathWhenReady(typingDeps, blockId, shot.path).then((typed: Typed) => {
      if (typed === 'typed') return void pushToast('Image path pasted into terminal', 'success');
      pushToast(failureText(typed, 'Pane is gone — paste cancelled'), 'error');
      discard(shot);
    });
  };

  return {
    typingDeps,
    focusPane,
    typePastedImage,
    cancelPastedImage: (shot: Capture): void => discard(shot),

    // The picker's row: the overlay closes whatever the outcome.
    sendCaptureToPane(shot: Capture, blockId: string): Promise<void> {
      const typed = typePath(typingDeps, blockId, shot.path);
      captureStore.getState().close();
      return typed.then((result) => {
        if (result !== 'typed') return void pushToast(failureText(result, 'That pane has no live terminal'), 'error');
        focusPane(blockId);
        pushToast('Image path sent to terminal', 'success');
      });
    },

    // A terminal pane got an image from the clipboard.
    pasteImage(shot: Capture, blockId: string): void {
      if (settings.getState().confirmImagePaste) pasteImageStore.getState().open(shot, blockId);
      else typePastedImage(shot, blockId);
    },
  };
}
