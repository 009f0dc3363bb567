// The about section's update check: the user asks the release feed for a
// newer signed build, and on an offer downloads, installs and restarts. The
// check has no time limit of its own (the user waits for it on purpose),
// unlike the splash's.

import { createStore, type StoreApi } from 'zustand/vanilla';
import type { Update, UpdateEvent } from '../../ipc/updater';

export type UpdateCheckPhase = 'idle' | 'checking' | 'upToDate' | 'available' | 'downloading' | 'installing' | 'error';

export interface UpdateCheckState {
  phase: UpdateCheckPhase;
  update: Update | null;
  percent: number;
  error: string | null;
}

export interface UpdateCheckDeps {
  check(): Promise<Update | null>;
  restart(): Promise<void>;
  // Asked before anything is fetched (unsaved edits); false keeps all as it is.
  mayRestart?(): boolean;
  // Runs just before the restart (writes what is still pending).
  beforeRestart?(): void;
}

export interface UpdateCheck {
  store: StoreApi<UpdateCheckState>;
  check(): Promise<void>;
  install(): Promise<void>;
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

export function createUpdateCheck(deps: UpdateCheckDeps): UpdateCheck {
  const store = createStore<UpdateCheckState>()(() => ({ phase: 'idle', update: null, percent: 0, error: null }));
  const fail = (e: unknown) => store.setState({ phase: 'error', update: null, percent: 0, error: errorText(e) });
  const busy = () => ['checking', 'downloading', 'installing'].includes(store.getState().phase);

  return {
    store,
    async check() {
      if (busy()) return;
      store.setState({ phase: 'checking', update: null, error: null, percent: 0 });
      try {
        const update = await deps.check();
        store.setState(update ? { phase: 'available', update } : { phase: 'upToDate' });
      } catch (e) {
        fail(e);
      }
    },
    async install() {
      const { phase, update } = store.getState();
      if (phase !== 'available' || !update) return;
      if (deps.mayRestart && !deps.mayRestart()) return;
      store.setState({ phase: 'downloading', percent: 0, error: null });
      let total = 0;
      let downloaded = 0;
      const onEvent = (event: UpdateEvent) => {
        if (event.event === 'Started') {
          total = typeof event.data?.contentLength === 'number' ? event.data.contentLength : 0;
        } else if (event.event === 'Progress') {
          downloaded += event.data?.chunkLength ?? 0;
          if (total > 0) store.setState({ percent: Math.min(100, (downloaded / total) * 100) });
        } else if (event.event === 'Finished') {
          store.setState({ phase: 'installing', percent: 100 });
        }
      };
      try {
        await update.downloadAndInstall(onEvent);
        store.setState({ phase: 'installing', percent: 100 });
        deps.beforeRestart?.();
        // A restart that works never answers: this image is replaced.
        await deps.restart();
      } catch (e) {
        fail(e);
      }
    },
  };
}
