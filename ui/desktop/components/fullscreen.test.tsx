// Desktop mode goes full screen while shown and, when it ends, gives the
// window back the state it had: full screen only if it was.

import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { createFakeNative, type FakeNative } from '../../ipc/fake';
import { useFullscreenWhileShown } from './useDesktopSession';

let fake: FakeNative | undefined;
afterEach(() => fake?.uninstall());

describe('full screen while desktop mode is shown', () => {
  it.each([
    // [full screen before, answer of is_fullscreen, set_fullscreen values sent while shown, then after]
    ['not full screen', () => false, [true], [true, false]],
    ['already full screen', () => true, [], []],
    ['unknown (the query fails)', () => { throw new Error('no window'); }, [true], [true, false]],
  ])('%s', async (_name, answer, whileShown, afterLeaving) => {
    fake = createFakeNative({ 'plugin:window|is_fullscreen': answer, 'plugin:window|set_fullscreen': () => null });
    const sent = () => fake!.callsOf('plugin:window|set_fullscreen').map((a) => a.value);
    const view = renderHook(() => useFullscreenWhileShown());
    await waitFor(() => expect(fake!.callsOf('plugin:window|is_fullscreen')).toHaveLength(1));
    await waitFor(() => expect(sent()).toEqual(whileShown));
    view.unmount();
    expect(sent()).toEqual(afterLeaving);
  });
});
