// The running program's stores, handed down from the page's root to every
// component that acts on them, with the page's overlays for the bottom
// layer beside them. Tests give stores of their own.

import { createContext, useContext, type ReactNode } from 'react';
import { OverlayContext } from '../base/components/overlayContext';
import type { ProgramStores } from './stores';

export const ProgramContext = createContext<ProgramStores | null>(null);

export function useProgram(): ProgramStores {
  const program = useContext(ProgramContext);
  if (!program) throw new Error('this part of the page needs the program context');
  return program;
}

export function ProgramProvider({ program, children }: { program: ProgramStores; children: ReactNode }) {
  return (
    <ProgramContext.Provider value={program}>
      <OverlayContext.Provider value={program.overlays}>{children}</OverlayContext.Provider>
    </ProgramContext.Provider>
  );
}
