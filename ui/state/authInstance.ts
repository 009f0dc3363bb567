// The running program's account store, wired to the native sign-in. It has
// a chunk of its own: the sign-in gate needs it before the main view's
// stores exist.

import { invoke, listen, type CommandName } from '../ipc';
import { pageStorage } from '../base/model/storage';
import { createAuthStore } from '../auth/model/authStore';

export const authStore = createAuthStore(
  {
    invoke: <T,>(cmd: CommandName, args?: Record<string, unknown>) => invoke<T>(cmd, args),
    listen: (event, handler) => listen(event, (e) => handler(e.payload)),
    now: () => Date.now(),
  },
  // Only the storage's own troubles are reported, never a payload.
  { storage: pageStorage(), logError: (m) => console.error(m), logWarn: (m) => console.warn(m) },
).store;
