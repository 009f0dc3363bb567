// The home folder, asked of the native side once per page: a code pane
// opened without a folder takes it as its root. Asked when the pane's code
// loads (fetched in idle time), so a new pane has it at hand and shows its
// tree from its first frame, not one render and a frame later.

import { invoke } from '../../../ipc';

let known: string | null = null;
let asking: Promise<string | null> | null = null;

// The home folder; null if the native side could not tell (asked again
// next time).
export function homeFolder(): Promise<string | null> {
  if (known) return Promise.resolve(known);
  asking ??= invoke<string>('editor_home_dir').then(
    (home) => {
      asking = null;
      if (typeof home === 'string' && home) known = home;
      return known;
    },
    () => {
      asking = null;
      return null;
    },
  );
  return asking;
}

// The home folder if an earlier ask has answered.
export const knownHomeFolder = (): string | null => known;
