// A question the page asks at its entry, while the chunks that need the
// answer still load: once the answer is in, it can be read at once, so the
// first render can use it instead of waiting a frame for a promise.

export type Settled<T> = { ok: true; value: T } | { ok: false; error: unknown };

export interface EarlyAnswer<T> {
  promise: Promise<T>;
  // The answer if it is in, else null.
  settled(): Settled<T> | null;
}

export function askEarly<T>(ask: () => Promise<T>): EarlyAnswer<T> {
  let result: Settled<T> | null = null;
  let promise: Promise<T>;
  try {
    promise = ask();
  } catch (error) {
    promise = Promise.reject(error);
  }
  promise.then((value) => { result = { ok: true, value }; }, (error) => { result = { ok: false, error }; });
  return { promise, settled: () => result };
}

// One early answer handed to the first who takes it; later takers (a main
// view mounted again) ask anew, since the answer may have changed.
export function earlyOnce<T>(ask: () => Promise<T>): { start(): void; take(): EarlyAnswer<T> } {
  let early: EarlyAnswer<T> | null = null;
  return {
    start: () => { early ??= askEarly(ask); },
    take: () => {
      const answer = early ?? askEarly(ask);
      early = null;
      return answer;
    },
  };
}
