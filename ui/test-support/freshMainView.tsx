// The main view as the page's root shows it, from the modules as they load
// now (after the test's vi.resetModules): fresh stores read the local
// storage the test prepared.

import type { ProgramStores } from '../state/stores';

export async function freshMainView(): Promise<{ program: ProgramStores; element: React.JSX.Element }> {
  const [{ MainView }, { createProgramStores }, { ProgramProvider }] = await Promise.all([
    import('../boot/components/MainView'), import('../state/stores'), import('../state/programContext'),
  ]);
  const program = createProgramStores();
  return { program, element: <ProgramProvider program={program}><MainView /></ProgramProvider> };
}
