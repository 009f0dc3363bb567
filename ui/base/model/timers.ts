// The timers the models schedule with. Models take them as a dependency, so
// tests hand in fakes; `realTimers` are the host's own, looked up at each call
// (fake timers installed later still take effect). Declared here with only
// what is used, so the models compile without the page's library.

export interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface IntervalTimers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

interface HostTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const host = () => globalThis as unknown as HostTimers;

export const realTimers: Timers & IntervalTimers = {
  setTimeout: (run, ms) => host().setTimeout(run, ms),
  clearTimeout: (handle) => host().clearTimeout(handle),
  setInterval: (run, ms) => host().setInterval(run, ms),
  clearInterval: (handle) => host().clearInterval(handle),
};
