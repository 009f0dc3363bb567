// The AI console pane: its body loads on demand when the first console is
// shown.

import { lazy } from 'react';
import { registerPaneBody } from '../../workspace/components/paneSlots';

registerPaneBody('console', lazy(() => import('./components/ConsolePane')));
