// The chunks of the screens a user opens first, fetched while the page is
// idle once the main view has painted (see ../model/prefetch), and only
// once the user has left the page alone for a moment (../model/quietTurn):
// the editor's chunk alone holds the page's thread for a second or more on
// a loaded machine, and a click on the start screen must not wait for it.
// Each is the screen's own load, so the screen then draws at once.

import { CodeBody } from '../../panes/code';
import { DebuggerBody } from '../../panes/debug';
import { prefetchInTurn } from '../model/prefetch';
import { whenQuiet } from '../model/quietTurn';
import { startupMarks } from '../programStartupMarks';
import type { SettingsStores } from '../../settings/components/SettingsScreen';
import { ExtensionsMenu, GitManager, layOutSettingsOnce, LibraryDialog, ProgramPalette, SettingsScreen } from './lazyScreens';
import { ProgramLauncher, ProgramWizard } from './lazySlots';

const firstOpened = (settings: SettingsStores): readonly (() => Promise<unknown>)[] => [
  ProgramLauncher.preload,
  ProgramPalette.preload,
  ProgramWizard.preload,
  SettingsScreen.preload,
  () => layOutSettingsOnce(settings),
  GitManager.preload,
  LibraryDialog.preload,
  ExtensionsMenu.preload,
  // The two that bring the editor come last.
  DebuggerBody.preload,
  CodeBody.preload,
];

// The first fetch waits this long after the painted main view, so the
// terminals' start-up output goes first.
const AFTER_PAINT_MS = 1000;
// How long the user must have left the page alone before a chunk loads.
const QUIET_MS = 2000;
const IDLE_TIMEOUT_MS = 2000;
const IDLE_FALLBACK_MS = 100;

let lastInputAt = 0;
const noteInput = () => { lastInputAt = performance.now(); };

function idle(run: () => void): void {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(() => run(), { timeout: IDLE_TIMEOUT_MS });
  else setTimeout(run, IDLE_FALLBACK_MS);
}

const quietDeps = {
  now: () => performance.now(),
  lastInputAt: () => lastInputAt,
  later: (run: () => void, ms: number) => void setTimeout(run, ms),
  idle,
};

let started = false;

// `settings`: the stores the settings screen shows, for its unseen layout.
export function prefetchFirstOpened(settings: SettingsStores): void {
  if (started) return;
  started = true;
  noteInput();
  for (const type of ['pointerdown', 'keydown', 'wheel']) window.addEventListener(type, noteInput, { capture: true, passive: true });
  setTimeout(() => void prefetchInTurn(firstOpened(settings), {
    whenIdle: (run) => whenQuiet(run, QUIET_MS, quietDeps),
    isHidden: () => document.hidden,
    onShown: (run) => {
      const shown = () => {
        if (document.hidden) return;
        document.removeEventListener('visibilitychange', shown);
        run();
      };
      document.addEventListener('visibilitychange', shown);
    },
  }).then(() => {
    for (const type of ['pointerdown', 'keydown', 'wheel']) window.removeEventListener(type, noteInput, { capture: true });
    startupMarks.mark('screens-prefetched');
    // Read by the benchmarks, which time the first openings after it.
    performance.mark?.('zarn-screens-prefetched');
  }), AFTER_PAINT_MS);
}
