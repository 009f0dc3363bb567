// The code pane: registers its body with the pane frame. The body and
// Monaco load as their own chunk when a code pane first shows.

import { lazy } from 'react';
import { registerPaneBody } from '../../workspace/components/paneSlots';

registerPaneBody('code', lazy(() => import('./components/CodeBlock')));
