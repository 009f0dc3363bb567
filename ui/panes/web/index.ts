// The web pane: registers its body with the pane frame.

import { registerPaneBody } from '../../workspace/components/paneSlots';
import { WebPane } from './components/WebPane';

registerPaneBody('web', WebPane);
