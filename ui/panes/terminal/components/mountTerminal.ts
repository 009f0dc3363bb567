// One terminal pane's widget and session, outside React: builds the widget
// into its element, joins the session, moves output, input, pastes, sizes
// and the clipboard between them, and takes all of it down again on
// unmount without ending the session.

import type { StoreApi } from 'zustand/vanilla';
import { Channel, invoke, errorText } from '../../../ipc';
import { pushToast, toasts } from '../../../base/model/toasts';
import { matchesShortcut, type ShortcutState } from '../../../theme/model/shortcuts';
import type { ThemeState } from '../../../theme/model/themeStore';
import { paneStatus } from '../../../workspace/model/paneStatusStore';
import { registerSelectionReader } from '../../../workspace/model/paneRegistry';
import { workspaceOfBlock, type WorkspaceState } from '../../../workspace/model/workspaceStore';
import { isSessionCapable, launchLine, providerArgs } from '../../../base/model/agentClis';
import type { Block } from '../../../workspace/model/types';
import { FlowControl } from '../model/flowControl';
import { ScrollWhileStreaming } from '../model/scrollWhileStreaming';
import { pageScrollTimers } from './pageScrollTimers';
import { terminalOutput } from './pageOutput';
import { installParserHooks } from '../model/parserHooks';
import { StatusDetector } from '../model/statusDetector';
import { startSession, type PtyInfo } from '../model/sessionStart';
import { holdWhileStarting, typeIntoSession, type StartQueue } from '../model/startQueue';
import { agentLaunch } from '../model/agentLaunch';
import { registerTerminal, type RegisteredTerminal } from '../../../base/model/terminalRegistry';
import { pasteText } from '../../../base/model/shellQuoting';
import { isCapture, type Capture } from '../../../capture/model/captureStore';
import { pasteImageIntoTerminal } from '../../../capture/model/pasteImageHandler';
import { bufferText, createTerminalWidget, fitWidget, lookOf, MIN_ELEMENT_PX, type TerminalWidget } from './terminalWidget';
import { drawWithPaneRenderer } from './terminalRenderer';

export type TerminalPhase = 'spawning' | 'ready' | 'error';

export interface MountOptions {
  blockId: string;
  workspaces: StoreApi<WorkspaceState>;
  // The look the widget follows live, and the key bindings it leaves to the page.
  theme: StoreApi<ThemeState>;
  shortcuts: StoreApi<ShortcutState>;
  isActive(): boolean;
  onPhase(phase: TerminalPhase): void;
}

export interface MountedTerminal {
  // Focus and fit on the next frame (the pane became the active one).
  activate(): void;
  // Fit, scroll to the bottom and redraw (its workspace is shown again).
  refresh(): void;
  sessionId(): string | null;
  dispose(): void;
}

const IMAGE_WAIT_TOAST_MS = 300;
const IMAGE_TOAST_MS = 30_000;


export function mountTerminal(element: HTMLElement, options: MountOptions): MountedTerminal {
  const { blockId, workspaces } = options;
  const findBlock = (): Block | undefined => workspaceOfBlock(workspaces.getState().workspaces, blockId)?.blocks[blockId];
  const updateBlock = (patch: Partial<Block>) => workspaces.getState().updateBlock(blockId, patch);
  const cleanups: (() => void)[] = [];
  let unmounted = false;
  let session: PtyInfo | null = null;

  const theme = options.theme.getState();
  const widget: TerminalWidget = createTerminalWidget(lookOf(theme.themeId, theme.customThemes), openLink(workspaces));
  const { term } = widget;
  cleanups.push(options.theme.subscribe((s) => Object.assign(term.options, lookOf(s.themeId, s.customThemes))));

  let outputLength = 0;
  let recording: string[] | null = null;
  let parsedWaiters: (() => void)[] = [];
  let arrivalWaiters: ((at: number) => void)[] = [];
  const entry: RegisteredTerminal = {
    focus: () => term.focus(),
    getSelection: () => term.getSelection(),
    bufferText: () => bufferText(term),
    outputLength: () => outputLength,
    pendingLength: () => flow.queued,
    input: (data) => term.input(data),
    notice: (text) => term.write(`\r\n\x1b[31m${text.replace(/[\x00-\x1f\x7f]/g, ' ')}\x1b[0m\r\n`),
    nextOutputArrived: () => new Promise<number>((resolve) => void arrivalWaiters.push(resolve)),
    nextOutputParsed: () => new Promise<void>((resolve) => void parsedWaiters.push(resolve)),
    record: () => void (recording = []),
    recorded: () => recording?.join('') ?? '',
  };
  cleanups.push(registerTerminal(blockId, entry));
  cleanups.push(registerSelectionReader(blockId, () => term.getSelection()));

  // The paste key goes to the web view, which raises the paste event below.
  term.attachCustomKeyEventHandler((e) =>
    !(e.type === 'keydown' && matchesShortcut('terminal.paste', e, options.shortcuts.getState().overrides)));
  cleanups.push(installParserHooks(term.parser, {
    folderChanged(path) {
      if (findBlock() && findBlock()!.cwd !== path) updateBlock({ cwd: path });
    },
    copyToClipboard(text) {
      invoke('clipboard_write_text', { text }).catch(() => void pushToast('Copy failed', 'error'));
    },
  }));

  const status = new StatusDetector(findBlock()?.status, (s) => {
    if (!unmounted) paneStatus.getState().setStatus(blockId, { status: s, statusSince: Date.now() });
  });
  // Output waits for its turn in the page's frame budget, shared with the
  // other panes; keys and pastes put this pane first for a while.
  const scrolling = new ScrollWhileStreaming((ms) => void (term.options.smoothScrollDuration = ms), pageScrollTimers);
  const output = terminalOutput.add({
    write(text, parsed) {
      recording?.push(text);
      scrolling.onOutput();
      term.write(text, parsed);
    },
  });
  const flow = new FlowControl({
    write: (text, drawn) => output.push(text, () => {
      drawn();
      if (parsedWaiters.length === 0) return;
      const waiting = parsedWaiters;
      parsedWaiters = [];
      waiting.forEach((resolve) => resolve());
    }),
    pause: () => void (session && invoke('pty_pause', { id: session.id }).catch(() => {})),
    resume: () => void (session && invoke('pty_resume', { id: session.id }).catch(() => {})),
  });

  const onMouseUp = (e: MouseEvent) => {
    if (e.button !== 0) return;
    const text = term.getSelection();
    if (text.trim() === '') return;
    invoke('clipboard_write_text', { text }).then(
      () => void pushToast(`Copied ${text.length} ${text.length === 1 ? 'char' : 'chars'}`, 'success'),
      () => void pushToast('Copy failed', 'error'),
    );
  };

  // Ours alone: the widget's own paste handling on the same input and its
  // element must not write the text a second time.
  const handlePaste = (e: ClipboardEvent) => {
    e.preventDefault();
    e.stopImmediatePropagation();
    const text = e.clipboardData?.getData('text/plain') ?? '';
    if (text !== '') {
      if (!session) pushToast('Terminal is still starting — paste again in a moment', 'info');
      else {
        output.noteInput();
        typeIntoSession(session.id, pasteText(text)).catch((err) => console.error(`paste failed: ${errorText(err)}`));
      }
      return;
    }
    void pasteImage();
  };

  const pasteImage = async () => {
    let waiting: number | null = null;
    const timer = setTimeout(() => { waiting = pushToast('Saving clipboard image…', 'info', IMAGE_TOAST_MS); }, IMAGE_WAIT_TOAST_MS);
    try {
      const capture = await invoke<Capture | null>('clipboard_image');
      if (unmounted) return;
      if (isCapture(capture)) pasteImageIntoTerminal(capture, blockId);
    } catch (err) {
      pushToast(`Couldn't paste image: ${errorText(err)}`, 'error');
    } finally {
      clearTimeout(timer);
      if (waiting !== null) toasts.getState().dismiss(waiting);
    }
  };

  // Opening waits until the element can be measured.
  let opened = false;
  const open = () => {
    if (opened || unmounted || element.clientWidth < MIN_ELEMENT_PX || element.clientHeight < MIN_ELEMENT_PX) return;
    opened = true;
    term.open(element);
    cleanups.push(drawWithPaneRenderer(term));
    const input = term.textarea;
    if (input) {
      const onPaste = (e: ClipboardEvent) => handlePaste(e);
      input.addEventListener('paste', onPaste, true);
      cleanups.push(() => input.removeEventListener('paste', onPaste, true));
    }
    element.addEventListener('mouseup', onMouseUp);
    cleanups.push(() => element.removeEventListener('mouseup', onMouseUp));
    fitWidget(widget, element);
    if (options.isActive()) requestAnimationFrame(() => !unmounted && term.focus());
  };
  // Fitting resizes the widget's own elements inside the observed one; done
  // inside the observer's callback that would re-trigger it within the same
  // frame (the page's "ResizeObserver loop" error), so it waits for the next.
  let fitFrame: number | null = null;
  const onSizeChange = () => {
    if (fitFrame !== null) return;
    fitFrame = requestAnimationFrame(() => {
      fitFrame = null;
      if (unmounted) return;
      open();
      if (!opened) return;
      // A fit reflows every row; with smooth scrolling on, the widget can
      // end the reflow scrolled to a blank view when nothing is printed after.
      scrolling.onOutput();
      fitWidget(widget, element);
    });
  };
  cleanups.push(() => void (fitFrame !== null && cancelAnimationFrame(fitFrame)));
  if (typeof ResizeObserver !== 'undefined') {
    const sizes = new ResizeObserver(onSizeChange);
    sizes.observe(element);
    cleanups.push(() => sizes.disconnect());
  }
  open();

  // Keys typed before the session is known wait for it, then go through its
  // start queue like everything else.
  let earlyKeys: string[] | null = [];
  const sendKeys = (data: string) => {
    if (!session) return;
    typeIntoSession(session.id, data).catch((err) => console.error(errorText(err)));
  };
  const input = term.onData((data) => {
    output.noteInput();
    status.onInput();
    if (earlyKeys) earlyKeys.push(data);
    else sendKeys(data);
  });
  const resize = term.onResize(({ cols, rows }) => {
    if (session) invoke('pty_resize', { id: session.id, cols, rows }).catch((err) => console.error(errorText(err)));
  });
  cleanups.push(() => input.dispose(), () => resize.dispose());

  let channel: Channel<string> | null = null;
  let startQueue: StartQueue | null = null;
  const timers: ReturnType<typeof setTimeout>[] = [];
  options.onPhase('spawning');
  void startSession({
    invoke: (cmd, args) => invoke(cmd, args),
    block: findBlock,
    updateBlock,
    unmounted: () => unmounted,
    openChannel(onMessage) {
      channel = new Channel<string>((text) => {
        if (unmounted || typeof text !== 'string') return;
        outputLength += text.length;
        if (arrivalWaiters.length > 0) {
          const waiting = arrivalWaiters;
          const at = performance.now();
          arrivalWaiters = [];
          waiting.forEach((resolve) => resolve(at));
        }
        onMessage(text);
      });
      return channel;
    },
    size: () => ({ cols: term.cols, rows: term.rows }),
    onHistory: (text) => flow.push(text),
    onOutput(text) {
      flow.push(text);
      status.onOutput(text);
    },
    onReady(info) {
      session = info;
      entry.program = info.program;
      const keys = earlyKeys ?? [];
      earlyKeys = null;
      if (keys.length > 0) sendKeys(keys.join(''));
      options.onPhase('ready');
    },
    onFailed() {
      if (earlyKeys && earlyKeys.length > 0) entry.notice('The terminal did not start: the keys typed into it were not sent');
      earlyKeys = null;
      options.onPhase('error');
    },
    holdStart: (ptyId) => (startQueue = holdWhileStarting(ptyId)),
    agentLaunch: (block) => agentLaunch(block, { isSessionCapable, launchLine, providerArgs }, () => crypto.randomUUID()),
    after: (ms, run) => void timers.push(setTimeout(run, ms)),
    toast: (message) => void pushToast(message, 'error'),
    warn: (message) => console.warn(message),
    error: (message) => console.error(message),
  });

  return {
    activate() {
      requestAnimationFrame(() => {
        if (unmounted) return;
        term.focus();
        if (!opened) return;
        scrolling.onOutput();
        fitWidget(widget, element);
      });
    },
    refresh() {
      requestAnimationFrame(() => requestAnimationFrame(() => {
        if (unmounted || !opened) return;
        scrolling.onOutput();
        fitWidget(widget, element);
        term.scrollToBottom();
        term.refresh(0, term.rows - 1);
      }));
    },
    sessionId: () => session?.id ?? null,
    dispose() {
      if (unmounted) return;
      unmounted = true;
      status.stop();
      flow.dispose();
      output.dispose();
      scrolling.dispose();
      timers.forEach(clearTimeout);
      startQueue?.release();
      channel?.close();
      for (const cleanup of cleanups.reverse()) cleanup();
      term.dispose();
    },
  };
}

// A plain click opens the link in a new web pane; with Ctrl or Cmd, in the
// desktop's browser.
function openLink(workspaces: StoreApi<WorkspaceState>) {
  return (event: MouseEvent, uri: string) => {
    if (event.ctrlKey || event.metaKey) {
      invoke('open_external', { url: uri }).catch(() => void window.open(uri, '_blank', 'noopener'));
      return;
    }
    let host = uri;
    try {
      host = new URL(uri).host || uri;
    } catch { /* not a URL: the text itself */ }
    workspaces.getState().addRootBlock({ kind: 'web', url: uri, title: host });
    pushToast(`Opened ${host} in Zarn`, 'info');
  };
}
