// The debugger pane: registers its body with the pane frame. The body and
// Monaco load as their own chunk when a debug pane first shows.

import { lazy } from 'react';
import { registerPaneBody } from '../../workspace/components/paneSlots';

registerPaneBody('debug', lazy(() => import('./components/DebuggerBlock')));
