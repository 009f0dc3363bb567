// Gives desktop mode its extension apps: the store lists extensions on
// entry, the apps fill the icon column, the dock and the floating panels,
// and the dock's "⊞" opens the catalog browser.

import { registerDesktopApps } from '../../desktop/components/desktopSlots';
import { DesktopAppDockItems, DesktopAppIcons, DesktopAppPanels, type DesktopAppStores } from '../../panes/extension/components/DesktopApps';
import { desktopPanelsStore, extensionStore, mediaPlayerStore } from '../../state/stores';

const stores: DesktopAppStores = { extensions: extensionStore, panels: desktopPanelsStore, player: mediaPlayerStore };

registerDesktopApps({
  onEnter: () => void extensionStore.getState().load(),
  Icons: () => <DesktopAppIcons stores={stores} />,
  DockItems: () => <DesktopAppDockItems stores={stores} />,
  Panels: () => <DesktopAppPanels stores={stores} />,
  openBrowser: () => extensionStore.getState().setBrowserOpen(true),
});
