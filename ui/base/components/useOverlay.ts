// Registers something the page draws over its panes while `open` is true.
// Without `box` it covers the whole window (a dialog with its backdrop);
// with it, only what the element's box overlaps, followed as the element
// moves or changes size. Every popup, menu, panel and notice drawn above
// the panes goes through here, so browser panes hide under all of them.

import { useEffect, type RefObject } from 'react';
import { overlays } from '../model/overlays';

export function useOverlay(open: boolean, box?: RefObject<Element | null>): void {
  useEffect(() => {
    if (!open) return undefined;
    if (!box) return overlays.getState().open();
    const element = box.current;
    if (!element) return undefined;
    const close = overlays.getState().open(() => (element.isConnected ? element.getBoundingClientRect() : null));
    const moved = () => overlays.getState().moved();
    const sizes = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(moved) : null;
    sizes?.observe(element);
    // Floating things move by their inline place or their class.
    const places = typeof MutationObserver !== 'undefined' ? new MutationObserver(moved) : null;
    places?.observe(element, { attributes: true, attributeFilter: ['style', 'class', 'hidden'] });
    return () => {
      sizes?.disconnect();
      places?.disconnect();
      close();
    };
  }, [open, box]);
}
