// One terminal pane's widget and session, outside React: builds the widget
// into its element, joins the session, moves output, input, pastes, sizes
// and the clipboard between them, and takes all of it down again on
// unmount without ending the session. `mountTerminal` reads as its steps;
// each step below is one of them.

import { invoke } from '../../../ipc';
import { matchesShortcut } from '../../../theme/model/shortcuts';
import { workspaceOfBlock } from '../../../workspace/model/workspaceStore';
import { FlowControl } from '../model/flowControl';
import { ScrollWhileStreaming } from '../model/scrollWhileStreaming';
import { pageScrollTimers } from './pageScrollTimers';
import { terminalOutput } from './pageOutput';
import { installParserHooks } from '../model/parserHooks';
import { StatusDetector } from '../model/statusDetector';
import { createTerminalWidget, fitWidget, lookOf, MIN_ELEMENT_PX, setSmoothScroll } from './terminalWidget';
import { drawWithPaneRenderer } from './terminalRenderer';
import { OutputProbe } from './terminalProbe';
import { copySelectionOnMouseUp, pasteHandler } from './terminalClipboard';
import { restWhileIdle } from './restingInput';
import { blinkCursorOnTimer } from './cursorBlink';
import { forwardKeys, joinSession, type Join } from './terminalSession';
import { pasteIntoPane } from '../model/paste';
import type { RegisteredTerminal } from '../../../base/model/terminalRegistry';
import type { Mount, MountOptions, OutputPath } from './terminalMount';

export type { MountOptions, TerminalPhase } from './terminalMount';

export interface MountedTerminal {
  // Focus and fit on the next frame (the pane became the active one).
  activate(): void;
  // Fit, scroll to the bottom and redraw (its workspace is shown again).
  refresh(): void;
  sessionId(): string | null;
  dispose(): void;
}

export function mountTerminal(element: HTMLElement, options: MountOptions): MountedTerminal {
  const mount = buildWidget(element, options);
  const probe = new OutputProbe();
  const stream = outputPath(mount, probe);
  const entry = registerWithPage(mount, probe, stream.flow);
  leaveKeysToPage(mount);
  followEscapeSequences(mount);
  const view = openWhenMeasurable(mount, stream, entry);
  const keys = forwardKeys(mount, stream);
  const join = joinSession(mount, probe, stream, keys, entry);
  return handleOf(mount, view, stream, join);
}

// The widget in the theme's look, following the theme live.
function buildWidget(element: HTMLElement, options: MountOptions): Mount {
  const { blockId, workspaces } = options;
  const theme = options.theme.getState();
  const widget = createTerminalWidget(lookOf(theme.themeId, theme.customThemes), openLink(options));
  const { term } = widget;
  const mount: Mount = {
    element, options, widget, term, cleanups: [], unmounted: false, session: null,
    block: () => workspaceOfBlock(workspaces.getState().workspaces, blockId)?.blocks[blockId],
    updateBlock: (patch) => workspaces.getState().updateBlock(blockId, patch),
  };
  mount.cleanups.push(options.theme.subscribe((s) => Object.assign(term.options, lookOf(s.themeId, s.customThemes))));
  return mount;
}

// Output waits for its turn in the page's frame budget, shared with the
// other panes; keys and pastes put this pane first for a while. Flow control
// pauses the session while too much waits.
function outputPath(mount: Mount, probe: OutputProbe): OutputPath {
  const { term, options } = mount;
  const status = new StatusDetector(mount.block()?.status, (s) => {
    if (!mount.unmounted) options.paneStatus.getState().setStatus(options.blockId, { status: s, statusSince: Date.now() });
  });
  const scrolling = new ScrollWhileStreaming((ms) => setSmoothScroll(term, ms), pageScrollTimers);
  const output = terminalOutput.add({
    write(data, parsed) {
      probe.handedOver(data);
      scrolling.onOutput();
      term.write(data, parsed);
    },
  });
  const flow = new FlowControl({
    write: (data, drawn) => output.push(data, () => {
      drawn();
      probe.parsed();
    }),
    pause: () => void (mount.session && options.sessionControl.pause(mount.session.id).catch(() => {})),
    resume: () => void (mount.session && options.sessionControl.resume(mount.session.id).catch(() => {})),
  });
  return { status, scrolling, output, flow };
}

// The pane's entry in the terminal registry, where the pane menu reads its selection.
function registerWithPage(mount: Mount, probe: OutputProbe, flow: FlowControl): RegisteredTerminal {
  const { term, options } = mount;
  const entry = probe.entry(term, () => flow.queued);
  mount.cleanups.push(options.terminals.register(options.blockId, entry));
  return entry;
}

// The paste key goes to the web view, which raises the paste event the
// clipboard step handles.
function leaveKeysToPage(mount: Mount): void {
  const { term, options } = mount;
  term.attachCustomKeyEventHandler((e) =>
    !(e.type === 'keydown' && matchesShortcut('terminal.paste', e, options.shortcuts.getState().overrides)));
}

// The shell's reports of its folder, and a program's copy to the clipboard.
function followEscapeSequences(mount: Mount): void {
  mount.cleanups.push(installParserHooks(mount.term.parser, {
    folderChanged(path) {
      if (mount.block() && mount.block()!.cwd !== path) mount.updateBlock({ cwd: path });
    },
    copyToClipboard(text) {
      invoke('clipboard_write_text', { text }).catch(() => void mount.options.toasts.getState().push('Copy failed', 'error'));
    },
  }));
}

interface View {
  opened(): boolean;
}

// Opening waits until the element can be measured; then the widget draws
// there, takes its pastes and copies its selections, blinks its cursor on a
// timer, lets its input field rest while idle, and fits the element whenever
// that changes size.
function openWhenMeasurable(mount: Mount, stream: OutputPath, entry: RegisteredTerminal): View {
  const { element, term, widget, cleanups, options } = mount;
  const onMouseUp = copySelectionOnMouseUp(term, options.toasts);
  const onPaste = pasteHandler({
    toasts: options.toasts,
    blockId: options.blockId,
    sessionId: () => mount.session?.id ?? null,
    unmounted: () => mount.unmounted,
    noteInput: () => stream.output.noteInput(),
    paste: (id, text) => pasteIntoPane(options, options.blockId, id, text),
    pasteImage: options.pasteImage,
  });
  let opened = false;
  const open = () => {
    if (opened || mount.unmounted || element.clientWidth < MIN_ELEMENT_PX || element.clientHeight < MIN_ELEMENT_PX) return;
    opened = true;
    term.open(element);
    const drawing = drawWithPaneRenderer(term);
    entry.drawing = drawing;
    cleanups.push(() => drawing.dispose());
    cleanups.push(blinkCursorOnTimer(element, term));
    const input = term.textarea;
    if (input) {
      input.addEventListener('paste', onPaste, true);
      cleanups.push(() => input.removeEventListener('paste', onPaste, true));
      cleanups.push(restWhileIdle(element, input, { enabled: () => !term.options.screenReaderMode }));
    }
    element.addEventListener('mouseup', onMouseUp);
    cleanups.push(() => element.removeEventListener('mouseup', onMouseUp));
    fitWidget(widget, element);
    if (options.isActive()) requestAnimationFrame(() => !mount.unmounted && term.focus());
  };
  // Fitting resizes the widget's own elements inside the observed one; done
  // inside the observer's callback that would re-trigger it within the same
  // frame (the page's "ResizeObserver loop" error), so it waits for the next.
  let fitFrame: number | null = null;
  const onSizeChange = () => {
    if (fitFrame !== null) return;
    fitFrame = requestAnimationFrame(() => {
      fitFrame = null;
      if (mount.unmounted) return;
      open();
      if (!opened) return;
      // A fit reflows every row; with smooth scrolling on, the widget can
      // end the reflow scrolled to a blank view when nothing is printed after.
      stream.scrolling.onOutput();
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
  return { opened: () => opened };
}

// What the pane's component holds of the mount.
function handleOf(mount: Mount, view: View, stream: OutputPath, join: Join): MountedTerminal {
  const { term, widget, element } = mount;
  return {
    activate() {
      requestAnimationFrame(() => {
        if (mount.unmounted) return;
        term.focus();
        if (!view.opened()) return;
        stream.scrolling.onOutput();
        fitWidget(widget, element);
      });
    },
    refresh() {
      requestAnimationFrame(() => requestAnimationFrame(() => {
        if (mount.unmounted || !view.opened()) return;
        stream.scrolling.onOutput();
        fitWidget(widget, element);
        term.scrollToBottom();
        term.refresh(0, term.rows - 1);
      }));
    },
    sessionId: () => mount.session?.id ?? null,
    dispose() {
      if (mount.unmounted) return;
      mount.unmounted = true;
      stream.status.stop();
      stream.flow.dispose();
      stream.output.dispose();
      stream.scrolling.dispose();
      join.leave();
      for (const cleanup of mount.cleanups.reverse()) cleanup();
      term.dispose();
    },
  };
}

// A plain click opens the link in a new web pane; with Ctrl or Cmd, in the
// desktop's browser.
function openLink({ workspaces, toasts }: MountOptions) {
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
    toasts.getState().push(`Opened ${host} in Zarn`, 'info');
  };
}
