// The entry chunk. It imports no store: first it installs the error
// reporting, then (in a debug build, once per session) clears the persisted
// state, and only then loads the sign-in gate and the main view and makes
// the program's stores, which read every key before the first render. React itself loads
// meanwhile, and the live terminal sessions are asked for at once.

import { invoke, installTestHook } from '../ipc';
import { installErrorReporting, showStartupFailed } from './errorReporting';
import { createOverlayStore } from '../base/model/overlays';
import { debugStorageReset, withTimeout } from './model/startup';
import { restoreFromCopies, type KeptCopies } from '../base/model/storeCopies';
import { startupMarks } from './programStartupMarks';
import { liveSessionsAtStart } from './startAnswers';

// The interface runs only as the window's own page. Framed (an extension
// page can frame any app address) it starts nothing: no second interface
// writing the same stored state.
const framed = window.top !== window.self;

// What the page draws over its panes, from the first error report on; the
// program's stores take it over.
const overlays = createOverlayStore();
let storeCopies: Promise<KeptCopies> | null = null;

if (!framed) {
  installErrorReporting((level, message) => invoke('frontend_log', { level, message }), overlays);
  installTestHook();
  startupMarks.mark('page-entry');
  // The program's copies of the stores, read while the chunks load.
  storeCopies = withTimeout(invoke<KeptCopies>('store_copies_read'), 3000, 'store_copies_read');
  storeCopies.catch(() => {}); // awaited below
  // Asked now, answered while the main view's chunk loads.
  liveSessionsAtStart.start();
}

function storageOf(kind: 'localStorage' | 'sessionStorage'): Storage | null {
  try {
    return window[kind] ?? null;
  } catch {
    return null;
  }
}

async function start(root: HTMLElement): Promise<void> {
  // React and the error boundary hold no state: they load while the reset
  // question is out. The stores are made after it.
  const renderer = Promise.all([import('react-dom/client'), import('./components/ErrorBoundary')]);
  renderer.catch(() => {}); // reported below, once awaited
  await debugStorageReset({
    invoke: (cmd) => invoke(cmd),
    local: storageOf('localStorage'),
    session: storageOf('sessionStorage'),
  }).catch(() => false);
  // Before any store reads its key: what the page's storage lost comes back
  // from the program's copies. Unanswered, the stores are not copied.
  let keptByProgram: boolean | null = null;
  try {
    if (storeCopies) keptByProgram = restoreFromCopies(await storeCopies, storageOf('localStorage'), (m) => console.warn(m));
  } catch (e) {
    console.warn(`the program's copies of the stores cannot be read: ${String(e)}`);
  }
  try {
    const [[{ createRoot }, { ErrorBoundary }], { AppRoot }, { createProgramStores, attachToPage }] = await Promise.all([
      renderer,
      import('./components/AppRoot'),
      import('../state/stores'),
    ]);
    const program = createProgramStores({ overlays, keptByProgram });
    attachToPage(program);
    startupMarks.mark('page-render');
    createRoot(root).render(
      <ErrorBoundary>
        <AppRoot program={program} />
      </ErrorBoundary>,
    );
  } catch (e) {
    console.error('start-up failed', e);
    showStartupFailed(root, e);
  }
}

const root = framed ? null : document.getElementById('root');
if (root) void start(root);
