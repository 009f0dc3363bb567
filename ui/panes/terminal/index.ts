// The terminal pane: registers its body with the pane frame. The body and
// the terminal widget load as their own chunk when a terminal first shows,
// so a start without one does not load them. The main view shows the panes
// to the window tests (components/testReader).

import { lazy } from 'react';
import { registerPaneBody } from '../../workspace/components/paneSlots';

registerPaneBody('terminal', lazy(() => import('./components/TerminalPane').then((m) => ({ default: m.TerminalPane }))));
