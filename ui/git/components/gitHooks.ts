// React bindings of the shared pollers. A hook keeps the last value it got:
// when it stops polling (no folder, or its workspace is not shown) the
// badge stays as it was.

import { useEffect, useState } from 'react';
import { useProgram } from '../../state/programContext';
import type { PollerRegistry } from '../model/pollerRegistry';

function usePolled<T>(registry: PollerRegistry<T>, initial: T, cwd: string | undefined, shell: string | undefined,
  distro: string | undefined, enabled: boolean): T {
  const [value, setValue] = useState<T>(initial);
  useEffect(() => {
    if (!cwd || !enabled) return;
    return registry.subscribe({ cwd, shell: shell ?? null, distro: distro ?? null }, setValue);
  }, [registry, cwd, shell, distro, enabled]);
  return value;
}

export const useBranch = (cwd?: string, shell?: string, distro?: string, enabled = true): string | null =>
  usePolled(useProgram().branchPoller, null, cwd, shell, distro, enabled);

export const useCmakeProject = (cwd?: string, shell?: string, distro?: string, enabled = true): boolean =>
  usePolled(useProgram().cmakePoller, false, cwd, shell, distro, enabled);
