// Gives desktop mode its extension apps: the store lists extensions on
// entry, the apps fill the icon column, the dock and the floating panels,
// and the dock's "⊞" opens the catalog browser.

import { registerDesktopApps } from '../../desktop/components/desktopSlots';
import { DesktopAppDockItems, DesktopAppIcons, DesktopAppPanels, type DesktopAppStores } from '../../panes/extension/components/DesktopApps';
import type { ProgramStores } from '../../state/stores';
import { useProgram } from '../../state/programContext';

const appStoresOf = (program: ProgramStores): DesktopAppStores =>
  ({ extensions: program.extensionStore, panels: program.desktopPanelsStore, player: program.mediaPlayerStore });

registerDesktopApps({
  onEnter: (program) => void program.extensionStore.getState().load(),
  Icons: () => <DesktopAppIcons stores={appStoresOf(useProgram())} />,
  DockItems: () => <DesktopAppDockItems stores={appStoresOf(useProgram())} />,
  Panels: () => <DesktopAppPanels stores={appStoresOf(useProgram())} />,
  openBrowser: (program) => program.extensionStore.getState().setBrowserOpen(true),
});
