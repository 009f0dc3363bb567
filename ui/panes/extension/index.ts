// The extension pane: its body loads on demand when the first one is shown.

import { lazy } from 'react';
import { registerPaneBody } from '../../workspace/components/paneSlots';

registerPaneBody('extension', lazy(() => import('./components/ExtensionPane')));
