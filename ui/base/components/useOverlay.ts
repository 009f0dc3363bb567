// Registers something the page draws over its panes while `open` is true.
// Without `box` it counts as over the whole window: every popup, menu and
// dialog, so all browser panes hide while one is open. With it, only what
// the element's box overlaps, followed as the element moves or changes
// size: panels and notices that stay up while the user works beside them.
// Everything drawn above the panes goes through here.

import { useEffect, type RefObject } from 'react';
import { useOverlays } from './overlayContext';
import { openOverlayBox } from '../page/overlayBox';

export function useOverlay(open: boolean, box?: RefObject<Element | null>): void {
  const overlays = useOverlays();
  useEffect(() => {
    if (!open) return undefined;
    if (!box) return overlays.getState().open();
    const element = box.current;
    return element ? openOverlayBox(overlays, element) : undefined;
  }, [overlays, open, box]);
}
