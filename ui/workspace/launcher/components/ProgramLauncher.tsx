// The launcher of the pane headers in the running program, with the
// program's settings, bookmarks and WSL distributions (../../../boot/components/lazySlots
// puts it into its slot).

import { useProgram } from '../../../state/programContext';
import type { PaneLauncherProps } from '../../components/paneSlots';
import { useWorkspaceEnv } from '../../components/workspaceContext';
import { isWindowsHost } from '../model/launchRules';
import { PaneLauncher } from './PaneLauncher';

export function ProgramLauncher({ block, anchor, request, onPick, onClose }: PaneLauncherProps) {
  const { settingsStore, settingsRequest } = useProgram();
  const env = useWorkspaceEnv();
  const session = block.kind === 'terminal' || block.kind === 'console';
  return (
    <PaneLauncher mode={request.mode === 'swap' ? 'replace' : 'new'} anchor={anchor} distros={env.distros?.() ?? []}
      bookmarks={env.bookmarks} paneCwd={session ? block.cwd : undefined} paneDistro={session ? block.distro : undefined}
      defaultDistro={env.defaultDistro()} settings={settingsStore} windowsHost={isWindowsHost()}
      openSettings={(section) => settingsRequest.getState().openSettings(section)} onPick={onPick} onDismiss={onClose} />
  );
}
