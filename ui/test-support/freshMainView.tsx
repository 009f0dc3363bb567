// The main view as the page's root shows it, with the notifications the root
// draws over it, from the modules as they load now (after the test's
// vi.resetModules): fresh stores read the local storage the test prepared.

import type { ProgramStores } from '../state/stores';

export async function freshMainView(): Promise<{ program: ProgramStores; element: React.JSX.Element }> {
  const [{ MainView }, { Toasts }, { createProgramStores }, { ProgramProvider }] = await Promise.all([
    import('../boot/components/MainView'), import('../boot/components/Toasts'), import('../state/stores'),
    import('../state/programContext'),
  ]);
  const program = createProgramStores();
  return { program, element: <ProgramProvider program={program}><MainView /><Toasts /></ProgramProvider> };
}
