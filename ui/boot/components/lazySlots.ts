// The launcher and the wizard fill their slots with components whose code
// is a chunk of its own: a start that shows neither does not load them.
// Both are fetched in idle time after the first frame (./prefetchScreens);
// one opened before that draws once its chunk has come.

import { preloadable } from '../../base/components/preloadable';
import { registerEmptyWorkspace, registerPaneLauncher } from '../../workspace/components/paneSlots';

export const ProgramLauncher = preloadable(() => import('../../workspace/launcher/components/ProgramLauncher'), 'ProgramLauncher');
export const ProgramWizard = preloadable(() => import('../../wizard/components/ProgramWizard'), 'ProgramWizard');

registerPaneLauncher(ProgramLauncher);
registerEmptyWorkspace(ProgramWizard);
