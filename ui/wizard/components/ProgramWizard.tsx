// The wizard of every empty workspace in the running program, with the
// program's stores, its folder dialog and its terminal sessions
// (../../boot/components/lazySlots puts it into its slot).

import { invoke, open } from '../../ipc';
import type { ProgramStores } from '../../state/stores';
import { useProgram } from '../../state/programContext';
import { useMemo } from 'react';
import type { EmptyWorkspaceProps } from '../../workspace/components/paneSlots';
import { useWorkspaceEnv } from '../../workspace/components/workspaceContext';
import type { WizardEnv } from './wizardEnv';
import { WorkspaceWizard } from './WorkspaceWizard';

const programEnvOf = (program: ProgramStores): WizardEnv => ({
  workspaces: program.workspaceStore,
  bookmarks: program.bookmarkStore,
  library: program.libraryStore,
  presets: program.wizardPresetStore,
  settings: program.settingsStore,
  listHarnesses: () => invoke('list_harnesses'),
  pickFolder: (current) => open({ directory: true, ...(current ? { defaultPath: current } : {}) })
    .then((picked) => (typeof picked === 'string' ? picked : null)),
  prompt: (message, value) => window.prompt(message, value),
  openSettings: (section) => program.settingsRequest.getState().openSettings(section),
  launch: {
    write: program.typing.typeIntoSession,
    after: (ms, run) => void window.setTimeout(run, ms),
    notTyped(blockId, text) {
      program.terminals.notice(blockId, text);
      program.pushToast(text, 'error');
    },
  },
});

export function ProgramWizard({ workspaceId }: EmptyWorkspaceProps) {
  const env = useWorkspaceEnv();
  const program = useProgram();
  const programEnv = useMemo(() => programEnvOf(program), [program]);
  return <WorkspaceWizard workspaceId={workspaceId} distros={env.distros?.() ?? []} env={programEnv} />;
}
