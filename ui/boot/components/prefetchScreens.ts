// The chunks of the screens a user opens first, fetched while the page is
// idle once the main view has painted (see ../model/prefetch). The same
// imports as the screens' own lazy loads, so each resolves to the chunk
// they load.

import { prefetchInTurn } from '../model/prefetch';

const FIRST_OPENED: readonly (() => Promise<unknown>)[] = [
  () => import('../../palette/components/ProgramPalette'),
  () => import('../../settings/components/SettingsScreen'),
  () => import('../../git/components/GitManager'),
  () => import('../../library/components/LibraryDialog'),
  () => import('../../panes/extension/components/ExtensionsMenu'),
  () => import('../../panes/debug/components/DebuggerBlock'),
  () => import('../../panes/code/components/CodeBlock'),
];

// The first fetch waits this long after the painted main view, so the
// terminals' start-up output goes first.
const AFTER_PAINT_MS = 1000;
const IDLE_FALLBACK_MS = 100;

function whenIdle(run: () => void): void {
  if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(() => run(), { timeout: 2000 });
  else setTimeout(run, IDLE_FALLBACK_MS);
}

let started = false;

export function prefetchFirstOpened(): void {
  if (started) return;
  started = true;
  setTimeout(() => void prefetchInTurn(FIRST_OPENED, {
    whenIdle,
    isHidden: () => document.hidden,
    onShown: (run) => {
      const shown = () => {
        if (document.hidden) return;
        document.removeEventListener('visibilitychange', shown);
        run();
      };
      document.addEventListener('visibilitychange', shown);
    },
  }), AFTER_PAINT_MS);
}
