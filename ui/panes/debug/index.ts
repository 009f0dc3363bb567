// The debugger pane: registers its body with the pane frame. The body and
// Monaco load as their own chunk when a debug pane first shows, or before,
// fetched in idle time.

import { preloadable } from '../../base/components/preloadable';
import { registerPaneBody } from '../../workspace/components/paneSlots';

export const DebuggerBody = preloadable(() => import('./components/DebuggerBlock'), 'default');
registerPaneBody('debug', DebuggerBody);
