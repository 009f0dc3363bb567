// The web pane: registers its body with the pane frame; the body loads when
// the first web pane is shown.

import { lazy } from 'react';
import { registerPaneBody } from '../../workspace/components/paneSlots';

registerPaneBody('web', lazy(() => import('./components/WebPane').then((m) => ({ default: m.WebPane }))));
