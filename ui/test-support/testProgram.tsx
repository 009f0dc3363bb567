// The program's stores for component tests, made as the page's root makes
// them (against the test's local storage and fake native side), with the
// stores a test builds itself put in their places.

import type { ReactNode } from 'react';
import { createProgramStores, type ProgramStores } from '../state/stores';
import { ProgramContext } from '../state/programContext';

export function testProgram(own: Partial<ProgramStores> = {}): ProgramStores {
  return { ...createProgramStores(), ...own };
}

export function WithProgram({ program, children }: { program: ProgramStores; children: ReactNode }) {
  return <ProgramContext.Provider value={program}>{children}</ProgramContext.Provider>;
}
