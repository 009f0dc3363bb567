// Telling the user that stored data could not be read and its store started
// over: the stores load together at start, so every reset of that start goes
// into one notification, which names where each old text was kept.

import type { PushToast } from './toasts';

export const STORE_RESET_TOAST_MS = 15000;

export function createStoreResets(pushToast: PushToast, later: (run: () => void) => void) {
  const resets: string[] = [];
  return {
    onReset(key: string, keptUnder: string): void {
      resets.push(`"${key}" (old text kept under "${keptUnder}")`);
      if (resets.length > 1) return;
      later(() => {
        const which = resets.splice(0).join(', ');
        pushToast(`Stored data could not be read and was reset: ${which}`, 'error', STORE_RESET_TOAST_MS);
      });
    },
  };
}
