// An element the page draws over its panes, registered as an overlay over
// what its box covers and followed as it moves or changes size.

import type { OverlayStore } from '../model/overlays';

// Registers `element` as an overlay over what its box covers, until the
// returned function is called.
export function openOverlayBox(overlays: OverlayStore, element: Element): () => void {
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
}
