// Desktop mode's actions wired to the running program's stores.

import { activePane } from '../../base/model/activePane';
import { desktopWindowStore, workspaceStore } from '../../state/stores';
import { focusTerminal } from '../../base/model/terminalRegistry';
import { createDesktopActions } from '../model/desktopActions';

export const desktopActions = createDesktopActions({
  workspaces: workspaceStore,
  windows: desktopWindowStore,
  setActivePane: (id) => activePane.getState().setActive(id),
  focusTerminal,
  timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>) },
});
