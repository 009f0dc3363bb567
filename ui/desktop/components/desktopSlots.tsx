// The places of desktop mode that the extension apps fill: what runs on
// entry (the extension store loads), the "apps" icon column, the apps in the
// dock, the floating extension windows over the stage, and the extension
// browser the dock's "⊞" opens. Until something registers, desktop mode
// shows none of them (and no "⊞").

import type { ComponentType } from 'react';
import type { ProgramStores } from '../../state/stores';

export interface DesktopStageProps {
  // The stage element: windows and panels place themselves relative to it.
  stage: HTMLElement | null;
}

export interface DesktopApps {
  onEnter?(program: ProgramStores): void;
  Icons?: ComponentType;
  DockItems?: ComponentType;
  Panels?: ComponentType<DesktopStageProps>;
  openBrowser?(program: ProgramStores): void;
}

let apps: DesktopApps = {};

export const registerDesktopApps = (slot: DesktopApps): void => { apps = slot; };
export const desktopApps = (): DesktopApps => apps;
