// A terminal pane's session: the keys typed into it (held until it runs),
// its size, and the join itself: re-attach or start, with the output going
// down the pane's output path.

import { Channel, invoke, errorText } from '../../../ipc';
import { isSessionCapable, launchLine, providerArgs } from '../../../base/model/agentClis';
import type { RegisteredTerminal } from '../../../base/model/terminalRegistry';
import { startSession } from '../model/sessionStart';
import type { StartQueue } from '../model/startQueue';
import { agentLaunch } from '../model/agentLaunch';
import type { OutputProbe } from './terminalProbe';
import type { Mount, OutputPath } from './terminalMount';

export interface Keys {
  // The session runs: the keys typed so far follow.
  sessionReady(): void;
  // It did not start: true when keys typed into it were dropped.
  sessionFailed(): boolean;
}

// Keys typed before the session is known wait for it, then go through its
// start queue like everything else; the keys typed before the widget took
// the keyboard come first. Size changes go to the session.
export function forwardKeys(mount: Mount, stream: OutputPath): Keys {
  const { term, element, options } = mount;
  let earlyKeys: string[] | null = [];
  const sendKeys = (data: string) => {
    if (!mount.session) return;
    options.typing.typeIntoSession(mount.session.id, data).catch((err) => console.error(errorText(err)));
  };
  const typed = (data: string) => {
    stream.output.noteInput();
    stream.status.onInput();
    if (earlyKeys) earlyKeys.push(data);
    else sendKeys(data);
  };
  const input = term.onData(typed);
  const onFocus = () => {
    const kept = options.typeAhead.claim(options.blockId);
    if (kept !== '') typed(kept);
  };
  element.addEventListener('focusin', onFocus);
  const resize = term.onResize(({ cols, rows }) => {
    if (mount.session) mount.options.sessionControl.resize(mount.session.id, cols, rows).catch((err) => console.error(errorText(err)));
  });
  mount.cleanups.push(() => input.dispose(), () => resize.dispose(), () => element.removeEventListener('focusin', onFocus));
  return {
    sessionReady() {
      const keys = earlyKeys ?? [];
      earlyKeys = null;
      if (keys.length > 0) sendKeys(keys.join(''));
    },
    sessionFailed() {
      const dropped = earlyKeys !== null && earlyKeys.length > 0;
      earlyKeys = null;
      return dropped;
    },
  };
}

export interface Join {
  // Stops its timers, releases the start queue and closes the channel; the session runs on.
  leave(): void;
}

// Re-attaches to the block's session or starts one, and reports the phase.
export function joinSession(mount: Mount, probe: OutputProbe, stream: OutputPath, keys: Keys, entry: RegisteredTerminal): Join {
  const { term, options } = mount;
  let channel: Channel<Uint8Array> | null = null;
  let startQueue: StartQueue | null = null;
  const timers: ReturnType<typeof setTimeout>[] = [];
  options.onPhase('spawning');
  void startSession({
    invoke: (cmd, args) => invoke(cmd, args),
    block: mount.block,
    updateBlock: mount.updateBlock,
    unmounted: () => mount.unmounted,
    openChannel(onMessage) {
      channel = new Channel<Uint8Array>((data) => {
        if (mount.unmounted || !(data instanceof Uint8Array)) return;
        probe.arrived(data);
        onMessage(data);
      }, { bytes: true });
      return channel;
    },
    size: () => ({ cols: term.cols, rows: term.rows }),
    onHistory: (data) => stream.flow.push(data),
    onOutput(data) {
      stream.flow.push(data);
      stream.status.onOutput(data);
    },
    onReady(info) {
      mount.session = info;
      entry.program = info.program;
      keys.sessionReady();
      options.onPhase('ready');
    },
    onFailed() {
      if (keys.sessionFailed()) entry.notice('The terminal did not start: the keys typed into it were not sent');
      options.onPhase('error');
    },
    holdStart: (ptyId) => (startQueue = options.typing.holdWhileStarting(ptyId)),
    agentLaunch: (block) => agentLaunch(block, { isSessionCapable, launchLine, providerArgs }, () => crypto.randomUUID()),
    after: (ms, run) => void timers.push(setTimeout(run, ms)),
    toast: (message) => void options.toasts.getState().push(message, 'error'),
    warn: (message) => console.warn(message),
    error: (message) => console.error(message),
  });
  return {
    leave() {
      timers.forEach(clearTimeout);
      startQueue?.release();
      channel?.close();
    },
  };
}
