// What the page shows: the sign-in gate with the main view inside it (the
// main view mounts once someone is signed in or the user goes on without an
// account), and over both, until it is done, the splash. Everything inside
// takes the program's stores from the program context. The notifications
// are drawn over all of it, so what the start says (nothing is kept, a store
// was reset) shows on the sign-in card too.

import { AuthGate } from '../../auth/components/AuthGate';
import { TitleBar } from '../../chrome/components/TitleBar';
import { ProgramProvider } from '../../state/programContext';
import type { ProgramStores } from '../../state/stores';
import { useCallback, useState } from 'react';
import { Splash } from '../../splash/components/Splash';
import { MainView } from './MainView';
import { Toasts } from './Toasts';

export function AppRoot({ program }: { program: ProgramStores }) {
  const [splashDone, setSplashDone] = useState(false);
  const done = useCallback(() => setSplashDone(true), []);
  return (
    <ProgramProvider program={program}>
      <AuthGate store={program.authStore} frame={<TitleBar beforeClose={() => {}} />}>
        <MainView />
      </AuthGate>
      <Toasts />
      {!splashDone && <Splash onDone={done} />}
    </ProgramProvider>
  );
}
