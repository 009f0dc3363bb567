// The running program's stores, handed down from the page's root to every
// component that acts on them. Tests give stores of their own.

import { createContext, useContext } from 'react';
import type { ProgramStores } from './stores';

export const ProgramContext = createContext<ProgramStores | null>(null);

export function useProgram(): ProgramStores {
  const program = useContext(ProgramContext);
  if (!program) throw new Error('this part of the page needs the program context');
  return program;
}
