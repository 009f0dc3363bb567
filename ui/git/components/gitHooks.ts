// The git badges' polls of a pane's folder: its branch and whether it holds
// a CMake project, shared by every pane on the same folder.

import { usePolled } from '../../base/components/usePolled';
import { useProgram } from '../../state/programContext';

export const useBranch = (cwd?: string, shell?: string, distro?: string, enabled = true): string | null =>
  usePolled(useProgram().branchPoller, null, cwd, shell, distro, enabled);

export const useCmakeProject = (cwd?: string, shell?: string, distro?: string, enabled = true): boolean =>
  usePolled(useProgram().cmakePoller, false, cwd, shell, distro, enabled);
