// Registers an open popup or dialog with the page-wide overlay counter while
// `open` is true.

import { useEffect } from 'react';
import { overlays } from '../model/uiFlags';

export function useOverlay(open: boolean): void {
  useEffect(() => (open ? overlays.getState().open() : undefined), [open]);
}
