import { afterEach, describe, expect, it, vi } from 'vitest';
import { pageHidden, pageVisibility } from './visibility';

describe('page visibility', () => {
  let hidden = false;
  const show = (now: boolean) => {
    hidden = !now;
    document.dispatchEvent(new Event('visibilitychange'));
  };
  afterEach(() => vi.restoreAllMocks());

  it('wakes a listener only when the page shows again, until it stops listening', () => {
    vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
    const woken = vi.fn();
    const stop = pageVisibility.onVisible(woken);
    show(false);
    expect(pageHidden()).toBe(true);
    expect(woken).not.toHaveBeenCalled();
    show(true);
    expect(pageHidden()).toBe(false);
    expect(woken).toHaveBeenCalledTimes(1);
    stop();
    show(false);
    show(true);
    expect(woken).toHaveBeenCalledTimes(1);
  });
});
