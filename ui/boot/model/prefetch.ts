// The screens a user opens first load their chunks lazily, which on a
// loaded machine made the first opening take seconds. Once the main view
// has painted, their chunks are fetched one at a time while the page is
// idle, so the first opening finds them ready. A start never waits for
// them; a hidden page fetches nothing until it is shown again, and a chunk
// that fails to load is left to its screen to load (and report) itself.

export interface PrefetchDeps {
  // Runs `run` once the page has nothing else to do.
  whenIdle(run: () => void): void;
  isHidden(): boolean;
  // Calls `run` the next time the page becomes visible.
  onShown(run: () => void): void;
}

export function prefetchInTurn(loaders: readonly (() => Promise<unknown>)[], deps: PrefetchDeps): Promise<void> {
  return new Promise((resolve) => {
    let next = 0;
    const step = () => {
      if (next >= loaders.length) {
        resolve();
        return;
      }
      if (deps.isHidden()) {
        deps.onShown(() => deps.whenIdle(step));
        return;
      }
      const load = loaders[next++]!;
      let loading: Promise<unknown>;
      try {
        loading = load();
      } catch {
        loading = Promise.resolve();
      }
      loading.catch(() => {}).then(() => deps.whenIdle(step));
    };
    deps.whenIdle(step);
  });
}
