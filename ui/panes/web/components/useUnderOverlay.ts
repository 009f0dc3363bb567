// Whether an open overlay is drawn over the placeholder: measured again at
// once when an overlay opens, closes, moves or changes size, and by the next
// frame when the pane itself may have moved (its size, the window's size,
// the layout, desktop windows). With no overlay open nothing is measured.

import { useEffect, useState } from 'react';
import { coversPane, overlayBoxes } from '../../../base/model/overlays';
import { useProgram } from '../../../state/programContext';
import { useWorkspaceEnv } from '../../../workspace/components/workspaceContext';

export function useUnderOverlay(placeholder: { current: HTMLElement | null }): boolean {
  const { desktopWindowStore, overlays } = useProgram();
  const { workspaces } = useWorkspaceEnv();
  const [under, setUnder] = useState(false);
  useEffect(() => {
    let frame = 0;
    const check = () => {
      const { list } = overlays.getState();
      const el = placeholder.current;
      if (list.length === 0) return setUnder(false);
      // No element to measure: only a whole-window overlay counts.
      if (!el) return setUnder(list.some((o) => o.box === null));
      setUnder(coversPane(el.getBoundingClientRect(), overlayBoxes(list)));
    };
    const soon = () => {
      if (frame || overlays.getState().list.length === 0) return;
      frame = requestAnimationFrame(() => { frame = 0; check(); });
    };
    check();
    const sizes = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(soon) : null;
    if (placeholder.current) sizes?.observe(placeholder.current);
    window.addEventListener('resize', soon);
    const unsubscribers = [overlays.subscribe(check), workspaces.subscribe(soon), desktopWindowStore.subscribe(soon)];
    return () => {
      cancelAnimationFrame(frame);
      sizes?.disconnect();
      window.removeEventListener('resize', soon);
      unsubscribers.forEach((stop) => stop());
    };
  }, [placeholder, workspaces, overlays, desktopWindowStore]);
  return under;
}
