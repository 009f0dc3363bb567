// Early answers: readable at once when in, a failure kept as a failure, and
// handed out once.

import { describe, expect, it, vi } from 'vitest';
import { askEarly, earlyOnce } from './earlyAnswer';

describe('early answer', () => {
  it.each([
    ['an answer', () => Promise.resolve(['p1']), { ok: true, value: ['p1'] }],
    ['a refusal', () => Promise.reject(new Error('no such command')), { ok: false, error: new Error('no such command') }],
    ['a throw while asking', () => { throw new Error('no bridge'); }, { ok: false, error: new Error('no bridge') }],
  ])('%s is null until it is in, then readable at once', async (_what, ask, settled) => {
    const early = askEarly(ask as () => Promise<string[]>);
    expect(early.settled()).toBeNull();
    await early.promise.catch(() => {});
    expect(early.settled()).toEqual(settled);
  });

  it('is asked once when started and handed to the first taker only', async () => {
    const ask = vi.fn(() => Promise.resolve(1));
    const once = earlyOnce(ask);
    once.start();
    once.start();
    expect(ask).toHaveBeenCalledTimes(1);
    const first = once.take();
    await first.promise;
    expect(first.settled()).toEqual({ ok: true, value: 1 });
    expect(ask).toHaveBeenCalledTimes(1);
    once.take();
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it('asks at the take when nothing was started', () => {
    const ask = vi.fn(() => Promise.resolve(1));
    earlyOnce(ask).take();
    expect(ask).toHaveBeenCalledTimes(1);
  });
});
