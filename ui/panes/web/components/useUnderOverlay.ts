// Whether an open overlay is drawn over the placeholder: measured again when
// an overlay opens, closes, moves or changes size, and when the pane itself
// may have moved (its size, the window's size, the layout, desktop windows).

import { useEffect, useState } from 'react';
import { coversPane, overlayBoxes, overlays } from '../../../base/model/overlays';
import { desktopWindowStore } from '../../../state/stores';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';

export function useUnderOverlay(placeholder: { current: HTMLElement | null }): boolean {
  const { workspaces } = useWorkspaceEnv();
  const [under, setUnder] = useState(false);
  useEffect(() => {
    const check = () => {
      const el = placeholder.current;
      const { list } = overlays.getState();
      // No element to measure: only a whole-window overlay counts.
      if (!el) return setUnder(list.some((o) => o.box === null));
      setUnder(coversPane(el.getBoundingClientRect(), overlayBoxes(list)));
    };
    check();
    const sizes = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(check) : null;
    if (placeholder.current) sizes?.observe(placeholder.current);
    window.addEventListener('resize', check);
    const unsubscribers = [overlays.subscribe(check), workspaces.subscribe(check), desktopWindowStore.subscribe(check)];
    return () => {
      sizes?.disconnect();
      window.removeEventListener('resize', check);
      unsubscribers.forEach((stop) => stop());
    };
  }, [placeholder, workspaces]);
  return under;
}
