// The page's overlay store, handed down from the page's root beside the
// program's stores, so the bottom layer's overlay hook and the menu reach it
// without the program context. Tests give stores of their own.

import { createContext, useContext } from 'react';
import type { OverlayStore } from '../model/overlays';

export const OverlayContext = createContext<OverlayStore | null>(null);

export function useOverlays(): OverlayStore {
  const overlays = useContext(OverlayContext);
  if (!overlays) throw new Error('this part of the page needs the overlay context');
  return overlays;
}
