// What the page shows: the sign-in gate with the main view inside it (the
// main view mounts once someone is signed in or the user goes on without an
// account), and over both, until it is done, the splash.

import { AuthGate } from '../../auth/components/AuthGate';
import { TitleBar } from '../../chrome/components/TitleBar';
import { authStore } from '../../state/authInstance';
import { useCallback, useState } from 'react';
import { Splash } from '../../splash/components/Splash';
import { MainView } from './MainView';

export function AppRoot() {
  const [splashDone, setSplashDone] = useState(false);
  const done = useCallback(() => setSplashDone(true), []);
  return (
    <>
      <AuthGate store={authStore} frame={<TitleBar beforeClose={() => {}} />}>
        <MainView />
      </AuthGate>
      {!splashDone && <Splash onDone={done} />}
    </>
  );
}
