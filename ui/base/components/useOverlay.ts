// Registers something the page draws over its panes while `open` is true.
// Without `box` it covers the whole window (a dialog with its backdrop);
// with it, only what the element's box overlaps, followed as the element
// moves or changes size. Every popup, menu, panel and notice drawn above
// the panes goes through here, so browser panes hide under all of them.

import { useEffect, type RefObject } from 'react';
import { overlays } from '../model/overlays';
import { openOverlayBox } from '../page/overlayBox';

export function useOverlay(open: boolean, box?: RefObject<Element | null>): void {
  useEffect(() => {
    if (!open) return undefined;
    if (!box) return overlays.getState().open();
    const element = box.current;
    return element ? openOverlayBox(element) : undefined;
  }, [open, box]);
}
