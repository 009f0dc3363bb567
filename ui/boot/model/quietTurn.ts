// A turn for background work that waits until the user has left the page
// alone for a while. Evaluating a large chunk holds the page's only thread
// for a second or more on a loaded machine; started while the user clicks
// and types, it would hold back what they asked for.

export interface QuietDeps {
  now(): number;
  // When the user last pressed a key or a pointer button, or scrolled.
  lastInputAt(): number;
  later(run: () => void, ms: number): void;
  // The page's own idle turn (an idle callback where there is one).
  idle(run: () => void): void;
}

export function whenQuiet(run: () => void, quietMs: number, deps: QuietDeps): void {
  const wait = deps.lastInputAt() + quietMs - deps.now();
  if (wait > 0) {
    deps.later(() => whenQuiet(run, quietMs, deps), wait);
    return;
  }
  // Input may come while the idle turn is awaited: it starts the wait again.
  deps.idle(() => (deps.lastInputAt() + quietMs > deps.now() ? whenQuiet(run, quietMs, deps) : run()));
}
