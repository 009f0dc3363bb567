// What the page shows: the sign-in gate with the main view inside it (the
// main view mounts once someone is signed in or the user goes on without an
// account).

import { AuthGate } from '../../auth/components/AuthGate';
import { TitleBar } from '../../chrome/components/TitleBar';
import { authStore } from '../../state/authInstance';
import { MainView } from './MainView';

export function AppRoot() {
  return (
    <AuthGate store={authStore} frame={<TitleBar beforeClose={() => {}} />}>
      <MainView />
    </AuthGate>
  );
}
