// A React binding of a shared folder poll (pollerRegistry). It keeps the last
// value it got: when it stops polling (no folder, or its workspace is not
// shown) the badge stays as it was.

import { useEffect, useState } from 'react';
import type { PollerRegistry } from '../model/pollerRegistry';

export function usePolled<T>(registry: PollerRegistry<T>, initial: T, cwd: string | undefined, shell: string | undefined,
  distro: string | undefined, enabled: boolean): T {
  const [value, setValue] = useState<T>(initial);
  useEffect(() => {
    if (!cwd || !enabled) return;
    return registry.subscribe({ cwd, shell: shell ?? null, distro: distro ?? null }, setValue);
  }, [registry, cwd, shell, distro, enabled]);
  return value;
}
