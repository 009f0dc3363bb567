// The code pane: registers its body with the pane frame. The body and
// Monaco load as their own chunk when a code pane first shows, or before,
// fetched in idle time.

import { preloadable } from '../../base/components/preloadable';
import { registerPaneBody } from '../../workspace/components/paneSlots';

export const CodeBody = preloadable(() => import('./components/CodeBlock'), 'default');
registerPaneBody('code', CodeBody);
