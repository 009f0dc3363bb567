// The program's stores for component tests, made as the page's root makes
// them (against the test's local storage and fake native side), with the
// stores a test builds itself put in their places; and the page's overlays
// alone for the parts that read nothing else.

import type { ReactElement, ReactNode } from 'react';
import { render } from '@testing-library/react';
import { OverlayContext } from '../base/components/overlayContext';
import { createOverlayStore, type OverlayStore } from '../base/model/overlays';
import { createProgramStores, type ProgramStores } from '../state/stores';
import { ProgramProvider } from '../state/programContext';

export function testProgram(own: Partial<ProgramStores> = {}): ProgramStores {
  return { ...createProgramStores(), ...own };
}

export function WithProgram({ program, children }: { program: ProgramStores; children: ReactNode }) {
  return <ProgramProvider program={program}>{children}</ProgramProvider>;
}

// A part of the page alone, with only the page's overlays around it; they
// come back with the render's result.
export function renderWithOverlays(ui: ReactElement, overlays: OverlayStore = createOverlayStore()) {
  const wrapper = ({ children }: { children: ReactNode }) => <OverlayContext.Provider value={overlays}>{children}</OverlayContext.Provider>;
  return { ...render(ui, { wrapper }), overlays };
}
