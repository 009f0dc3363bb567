import { afterEach, describe, expect, it, vi } from 'vitest';
import { realTimers } from './timers';

describe('the host timers', () => {
  afterEach(() => vi.useRealTimers());

  // Installed after this module loaded, as every test's fake timers are.
  it('run on the timers installed at the time of the call', () => {
    vi.useFakeTimers();
    const once = vi.fn();
    const repeated = vi.fn();
    const cancelled = vi.fn();
    realTimers.setTimeout(once, 100);
    const every = realTimers.setInterval(repeated, 50);
    realTimers.clearTimeout(realTimers.setTimeout(cancelled, 10));
    vi.advanceTimersByTime(120);
    realTimers.clearInterval(every);
    vi.advanceTimersByTime(200);
    expect(once).toHaveBeenCalledTimes(1);
    expect(repeated).toHaveBeenCalledTimes(2);
    expect(cancelled).not.toHaveBeenCalled();
  });
});
