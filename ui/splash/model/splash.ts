// The start-up splash: while it shows, the program asks the updater whether
// a newer signed release exists. Without one it closes after at least
// 700 ms and at most 3,000 ms; with one it waits for "Update now" or
// "Skip". The timeline is here, free of the page, so tests run it on fake
// time.

import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Update, UpdateEvent } from '../../ipc/updater';
import { realTimers, type Timers } from '../../base/model/timers';

export const DEBUG_QUERY_MS = 600;
export const CHECK_TIMEOUT_MS = 2200;
export const MIN_DISPLAY_MS = 700;
export const DISPLAY_CAP_MS = 3000;
export const FADE_MS = 300;
export const RESTART_PAUSE_MS = 700;

export type SplashPhase = 'checking' | 'available' | 'downloading' | 'installing';

export interface SplashState {
  phase: SplashPhase;
  update: Update | null;
  version: string | null;
  downloaded: number;
  total: number;
  percent: number;
  error: string | null;
  fading: boolean;
}

export interface SplashDeps {
  getVersion(): Promise<string>;
  isDebugBuild(): Promise<unknown>;
  check(): Promise<Update | null>;
  restart(): Promise<void>;
  now(): number;
  onDone(): void;
  timers?: Timers;
}

export interface SplashController {
  store: StoreApi<SplashState>;
  mount(): void;
  unmount(): void;
  updateNow(): Promise<void>;
  skip(): void;
}

// Resolves with the answer, or with `fallback` when it fails or is late.
function race<T, F>(timers: Timers, promise: Promise<T>, ms: number, fallback: F): Promise<T | F> {
  return new Promise((resolve) => {
    const timer = timers.setTimeout(() => resolve(fallback), ms);
    promise.then(
      (v) => { timers.clearTimeout(timer); resolve(v); },
      () => { timers.clearTimeout(timer); resolve(fallback); },
    );
  });
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export function createSplash(deps: SplashDeps): SplashController {
  const store = createStore<SplashState>()(() => ({
    phase: 'checking', update: null, version: null, downloaded: 0, total: 0, percent: 0, error: null, fading: false,
  }));
  let startedAt = 0;
  const timers = deps.timers ?? realTimers;
  let capTimer: unknown = null;
  let closing = false;
  let unmounted = false;
  const pending = new Set<unknown>();
  const later = (ms: number, run: () => void) => {
    const t = timers.setTimeout(() => { pending.delete(t); run(); }, ms);
    pending.add(t);
  };
  const cancelCap = () => {
    if (capTimer !== null) timers.clearTimeout(capTimer);
    capTimer = null;
  };

  // Fades out once and then reports done.
  const close = () => {
    if (store.getState().fading || unmounted) return;
    store.setState({ fading: true });
    later(FADE_MS, () => deps.onDone());
  };
  const finish = () => {
    if (closing || unmounted) return;
    closing = true;
    cancelCap();
    const left = MIN_DISPLAY_MS - (deps.now() - startedAt);
    if (left > 0) later(left, close);
    else close();
  };

  const onEvent = (event: UpdateEvent) => {
    const s = store.getState();
    if (event.event === 'Started') {
      store.setState({ total: typeof event.data?.contentLength === 'number' ? event.data.contentLength : 0 });
    } else if (event.event === 'Progress') {
      const downloaded = s.downloaded + (event.data?.chunkLength ?? 0);
      store.setState(s.total > 0 ? { downloaded, percent: Math.min(100, (downloaded / s.total) * 100) } : { downloaded });
    } else if (event.event === 'Finished') {
      store.setState({ percent: 100, downloaded: s.total > 0 ? s.total : s.downloaded, phase: 'installing' });
    }
  };

  return {
    store,
    mount() {
      startedAt = deps.now();
      deps.getVersion().then((version) => !unmounted && store.setState({ version: String(version) }), () => {});
      capTimer = timers.setTimeout(() => { capTimer = null; finish(); }, DISPLAY_CAP_MS);
      void (async () => {
        const debug = await race(timers, deps.isDebugBuild(), DEBUG_QUERY_MS, false);
        if (debug === true) {
          finish();
          return;
        }
        const update = await race(timers, deps.check(), CHECK_TIMEOUT_MS, null);
        if (closing || unmounted) return;
        if (update) {
          cancelCap();
          store.setState({ update, phase: 'available' });
        } else {
          finish();
        }
      })();
    },
    unmount() {
      unmounted = true;
      cancelCap();
      pending.forEach((t) => timers.clearTimeout(t));
      pending.clear();
    },
    async updateNow() {
      const { update, phase } = store.getState();
      if (!update || phase !== 'available') return;
      store.setState({ error: null, phase: 'downloading', downloaded: 0, total: 0, percent: 0 });
      try {
        await update.downloadAndInstall(onEvent);
        store.setState({ phase: 'installing', percent: 100 });
        await new Promise<void>((resolve) => later(RESTART_PAUSE_MS, resolve));
        await deps.restart();
      } catch (e) {
        if (!unmounted) store.setState({ phase: 'available', error: errorText(e) });
      }
    },
    skip() {
      if (closing) return;
      closing = true;
      close();
    },
  };
}

// "1.5 MB": bytes / 1,000,000 with one decimal.
export const megabytes = (bytes: number): string => (bytes / 1_000_000).toFixed(1);

// The text right of the progress bar.
export function progressText(s: Pick<SplashState, 'phase' | 'downloaded' | 'total' | 'percent'>): string {
  if (s.phase === 'installing') return '100%';
  if (s.total <= 0) return `${megabytes(s.downloaded)} MB`;
  return `${megabytes(s.downloaded)} / ${megabytes(s.total)} MB · ${Math.round(s.percent)}%`;
}
