// What the steps of a terminal pane's mount share (mountTerminal.ts tells
// them in order; terminalSession.ts holds the session's own steps): the
// pane's options, the mount itself and the path its output takes.

import type { Terminal } from '@xterm/xterm';
import type { StoreApi } from 'zustand/vanilla';
import type { ToastStore } from '../../../base/model/toasts';
import type { ShortcutState } from '../../../theme/model/shortcuts';
import type { ThemeState } from '../../../theme/model/themeStore';
import type { PaneStatusStore } from '../../../base/model/paneStatusStore';
import type { WorkspaceState } from '../../../workspace/model/workspaceStore';
import type { Block } from '../../../workspace/model/types';
import type { Capture } from '../../../capture/model/captureStore';
import type { TerminalRegistry } from '../../../base/model/terminalRegistry';
import type { FlowControl } from '../model/flowControl';
import type { ScrollWhileStreaming } from '../model/scrollWhileStreaming';
import type { PaneOutput } from '../model/outputScheduler';
import type { StatusDetector } from '../model/statusDetector';
import type { PtyInfo } from '../model/sessionStart';
import type { SessionTyping } from '../model/startQueue';
import type { SessionControl } from '../model/sessionControl';
import type { TypeAhead } from '../model/typeAhead';
import type { TerminalWidget } from './terminalWidget';

export type TerminalPhase = 'spawning' | 'ready' | 'error';

export interface MountOptions {
  blockId: string;
  workspaces: StoreApi<WorkspaceState>;
  // The look the widget follows live, and the key bindings it leaves to the page.
  theme: StoreApi<ThemeState>;
  shortcuts: StoreApi<ShortcutState>;
  // Where the pane tells what its session is doing.
  paneStatus: PaneStatusStore;
  // The typing into sessions, through their start queues.
  typing: SessionTyping;
  // The keys typed before the widget took the keyboard.
  typeAhead: Pick<TypeAhead, 'claim'>;
  // The session's size, and its output paused and resumed.
  sessionControl: SessionControl;
  // An image pasted from the clipboard, saved as a capture.
  pasteImage(shot: Capture, blockId: string): void;
  // Where the pane reports copies, pastes and links it opened.
  toasts: ToastStore;
  // Where the page finds the pane's widget.
  terminals: TerminalRegistry;
  isActive(): boolean;
  onPhase(phase: TerminalPhase): void;
}

export interface Mount {
  readonly element: HTMLElement;
  readonly options: MountOptions;
  readonly widget: TerminalWidget;
  readonly term: Terminal;
  // Undone in reverse order when the pane goes.
  readonly cleanups: (() => void)[];
  unmounted: boolean;
  session: PtyInfo | null;
  block(): Block | undefined;
  updateBlock(patch: Partial<Block>): void;
}

export interface OutputPath {
  status: StatusDetector;
  scrolling: ScrollWhileStreaming;
  output: PaneOutput;
  flow: FlowControl;
}
